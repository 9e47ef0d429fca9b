// The working-hours dialog "ARBEITSZEITDLG" (command 103): start and end of
// the working day, of Saturday and of free days. Confirmed hours take
// effect at once and are written to the settings file.
#pragma once

#include <string>

#include "settings/settings.h"

class QWidget;

// Shows the dialog on `settings`; on OK with six valid times they replace
// the working hours and are written to `iniPath`. True when they were taken.
bool editWorkingHours(QWidget* owner, Settings& settings, const std::string& iniPath);
