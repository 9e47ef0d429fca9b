// Where dialogs and the help window open: centred on the main frame and
// always wholly on the frame's screen, whatever their owner (message boxes
// and Qt's own dialogs often have none, and window managers put such
// windows anywhere, or partly off a small screen).
#pragma once

class QRect;
class QSize;
class QWidget;

// Installs the placement for every dialog and the help window shown from
// now on, centred on `frame`. A later call names another frame.
void keepWindowsOnScreen(QWidget* frame);

// The outer rectangle of a window of `outerSize` (decoration included):
// centred on `over`, then made no larger than `screen` and moved inside it.
QRect placedOnScreen(const QSize& outerSize, const QRect& over, const QRect& screen);
