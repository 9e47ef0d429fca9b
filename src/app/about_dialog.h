// The about box "UEBERDLG": the program's icon, name and version.
#pragma once

class QWidget;

void showAboutBox(QWidget* parent);
