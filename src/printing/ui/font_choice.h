// The choice of the print font with the system's font dialog.
#pragma once

#include "settings/settings.h"

class Printer;
class QWidget;

// Starts QFontDialog at the job's font record (when one was chosen). OK
// makes the chosen font the job's font and the settings' print font (in
// memory; the print options write it); Cancel changes nothing. True on OK.
bool chooseFont(QWidget* owner, Printer& printer, int printerDpi, Settings& settings);
