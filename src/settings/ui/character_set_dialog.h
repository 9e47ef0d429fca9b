// The character-set dialog "CHARSETDLG" (command 138): ASCII (the DOS
// edition's code page) or ANSI for the stored texts. A change converts the
// master-data files and the appointment file at once.
#pragma once

#include <string>

#include "settings/settings.h"

class AppointmentStore;
class QWidget;
struct MasterData;

// Shows the dialog; a confirmed change runs the conversion
// (settings/character_set_change.h). `store` may be null.
void chooseCharacterSet(QWidget* owner, Settings& settings, const std::string& directory,
                        MasterData& data, AppointmentStore* store);
