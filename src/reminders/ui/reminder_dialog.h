// The reminder dialog "ERINNERUNGDLG" (command 164, "E&rinnerungen..." in
// "&Datei"): whether reminders are shown, the minutes before a timed
// appointment, the time of day for untimed ones, and which areas and
// departments are reminded.
#pragma once

#include "reminders/reminder_settings.h"

class QWidget;
struct MasterData;

// Shows the dialog on a copy of `settings`; true when the user confirmed
// valid values, which are then in `*settings`. Ids in the settings that the
// lists no longer hold are kept.
bool editReminderSettings(QWidget* owner, const MasterData& data, ReminderSettings* settings);
