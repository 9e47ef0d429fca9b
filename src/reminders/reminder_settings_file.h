// The reminder settings in the section "[Erinnerungen]" of LumoRask.INI.
//
// Keys and value forms:
//   "Aktiv"                "1" or "0" (reads also ja/nein, ein/aus, an/aus)
//   "MinutenVorher"        minutes before a timed appointment, 0..10080
//   "UhrzeitTagestermine"  "HH:MM", the time of day for untimed appointments
//   "Bereiche"             "alle", "keine" or area ids separated by ","
//   "Abteilungen"          "alle", "keine" or department ids separated by ","
//
// Reading is tolerant of hand-edited files: a missing key, and a value that
// cannot be read or lies out of range, give the default; list entries that
// are no id are skipped, and a list with no readable id at all means all.
// Writing sets these five keys and keeps every other line of the file; the
// file is replaced as a whole through writeFileAtomically, so a failed
// write leaves the previous file.
#pragma once

#include <string>

#include "reminders/reminder_settings.h"

constexpr const char* kReminderSection = "Erinnerungen";

// A missing file gives the defaults; false when the file exists but could
// not be read (the defaults are then in `*settings`).
bool readReminderSettings(const std::string& iniPath, ReminderSettings* settings);
// False when the file could not be read or written; it is then unchanged.
bool writeReminderSettings(const std::string& iniPath, const ReminderSettings& settings);

// The value forms, for the dialog and the tests.
ReminderSettings reminderSettingsFromIniText(const std::string& iniText);
std::string reminderTimeText(std::int16_t minutes);
// "8:00", "08:00", "8.30" and "8" are read; false for anything else.
bool readReminderTime(const std::string& text, std::int16_t* minutes);
