// Where windows open: dialogs and the help window centred on the main frame
// and always wholly on the frame's screen, whatever their owner (message
// boxes and Qt's own dialogs often have none, and window managers put such
// windows anywhere, or partly off a small screen); the frame and every other
// top-level window where they were put, but no larger than the available
// screen (a frame of 960 x 680 at a scale factor of 2 is 1920 x 1360 pixels,
// more than a screen of 1920 x 1080 holds).
#pragma once

class QRect;
class QSize;
class QWidget;

// Installs the placement for every top-level window shown from now on,
// dialogs centred on `frame`. A later call names another frame.
void keepWindowsOnScreen(QWidget* frame);

// The outer rectangle of a window of `outerSize` (decoration included):
// centred on `over`, then made no larger than `screen` and moved inside it.
QRect placedOnScreen(const QSize& outerSize, const QRect& over, const QRect& screen);
