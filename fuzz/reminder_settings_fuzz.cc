// Fuzzes the reading of the section [Erinnerungen] from a hand-edited
// LumoRask.INI: no crash, every value in its range, and what is read
// survives being written into the same text and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reminders/reminder_settings_file.h"
#include "settings/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = "[Erinnerungen]\n" + std::string(reinterpret_cast<const char*>(data), size);
  const ReminderSettings s = reminderSettingsFromIniText(text);
  if (s.minutesBefore < 0 || s.minutesBefore > kMaxReminderLead) std::abort();
  if (s.untimedTime < 0 || s.untimedTime > 1439) std::abort();
  for (MasterId id : s.areas)
    if (id < 0 || id >= kNoId) std::abort();
  if (s.allAreas && !s.areas.empty()) std::abort();

  std::int16_t minutes = 0;
  if (!readReminderTime(reminderTimeText(s.untimedTime), &minutes) || minutes != s.untimedTime)
    std::abort();
  // The keys as writeReminderSettings sets them, over whatever stood there.
  IniFile ini(text);
  ini.setValue(kReminderSection, "Aktiv", s.enabled ? "1" : "0");
  ini.setValue(kReminderSection, "MinutenVorher", std::to_string(s.minutesBefore));
  ini.setValue(kReminderSection, "UhrzeitTagestermine", reminderTimeText(s.untimedTime));
  const ReminderSettings again = reminderSettingsFromIniText(ini.text());
  if (again.enabled != s.enabled || again.minutesBefore != s.minutesBefore ||
      again.untimedTime != s.untimedTime)
    std::abort();
  return 0;
}
