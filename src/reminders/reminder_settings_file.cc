// Reading and writing the section "[Erinnerungen]".
#include "reminders/reminder_settings_file.h"

#include <algorithm>
#include <cstdio>

#include "common/file_names.h"
#include "settings/ini_file.h"
#include "settings/ini_file_io.h"

namespace {

// Turns one INI section into a ReminderSettings and back. Reading starts from the struct's
// defaults and replaces a field only when its key is present and its value parses, so one bad
// value does not disturb the others. Writing loads the file first, replaces values in memory and
// then writes the whole file back. The time parser and formatter at the end also serve the dialog.
const char kEnabledKey[] = "Aktiv";
const char kLeadKey[] = "MinutenVorher";
const char kUntimedKey[] = "UhrzeitTagestermine";
const char kAreasKey[] = "Bereiche";
const char kDepartmentsKey[] = "Abteilungen";
const char kAll[] = "alle";
const char kNone[] = "keine";

std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal number of at most six digits; false for anything else.
bool wholeNumber(const std::string& text, long* value) {
  // Six digits keep the result at or below 999999, so it cannot overflow a long. On any refusal
  // `*value` keeps what the caller had in it.
  if (text.empty() || text.size() > 6) return false;
  long result = 0;
  for (char c : text) {
    if (!isDigit(c)) return false;
    result = result * 10 + (c - '0');
  }
  *value = result;
  return true;
}

// A value starting with a digit is on as soon as one character is not '0': "00" is off, "01" is
// on. Words match in either case; an empty or unknown one gives `fallback`.
bool readSwitch(const std::string& raw, bool fallback) {
  const std::string text = upperAscii(trimmed(raw));
  if (!text.empty() && isDigit(text[0])) return text.find_first_not_of('0') != std::string::npos;
  if (text == "JA" || text == "EIN" || text == "AN" || text == "TRUE" || text == "ON" ||
      text == "YES")
    return true;
  if (text == "NEIN" || text == "AUS" || text == "FALSE" || text == "OFF" || text == "NO")
    return false;
  return fallback;
}

// `*all` true for "alle", an empty value and one without a readable id.
void readIdList(const std::string& raw, bool* all, std::vector<MasterId>* ids) {
  const std::string text = trimmed(raw);
  ids->clear();
  *all = true;
  // The one path that leaves an empty list with `*all` false, which coversArea and
  // coversDepartment take as none.
  if (upperAscii(text) == "KEINE") {
    *all = false;
    return;
  }
  std::string token;
  auto take = [&] {
    long value = 0;
    // The limit is tested on the long, before the cast to MasterId.
    if (wholeNumber(trimmed(token), &value) && value < kNoId)
      ids->push_back(static_cast<MasterId>(value));
    token.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';' || c == ' ' || c == '\t') take();
    else token += c;
  }
  // The last entry has no separator behind it. Empty tokens, as between the comma and the blank of
  // "3, 5", fail wholeNumber and add nothing.
  take();
  std::sort(ids->begin(), ids->end());
  // unique drops only equal neighbours, hence the sort before it: "5;3,5" becomes 3, 5.
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  if (!ids->empty()) *all = false;
}

std::string idListText(bool all, const std::vector<MasterId>& ids) {
  if (all) return kAll;
  // An empty value would read back as all, so none needs its own word.
  if (ids.empty()) return kNone;
  std::string text;
  for (MasterId id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

ReminderSettings settingsOf(const IniFile& ini) {
  ReminderSettings s;
  std::string value;
  if (ini.value(kReminderSection, kEnabledKey, &value)) s.enabled = readSwitch(value, s.enabled);
  long lead = 0;
  // The range test precedes the narrowing cast; 20000 leaves the default of 15.
  if (ini.value(kReminderSection, kLeadKey, &value) && wholeNumber(trimmed(value), &lead) &&
      lead <= kMaxReminderLead)
    s.minutesBefore = static_cast<std::int16_t>(lead);
  std::int16_t time = 0;
  if (ini.value(kReminderSection, kUntimedKey, &value) && readReminderTime(value, &time))
    s.untimedTime = time;
  if (ini.value(kReminderSection, kAreasKey, &value)) readIdList(value, &s.allAreas, &s.areas);
  if (ini.value(kReminderSection, kDepartmentsKey, &value))
    readIdList(value, &s.allDepartments, &s.departments);
  return s;
}

}  // namespace

std::string reminderTimeText(std::int16_t minutes) {
  char buffer[8];
  // The % 100 holds the hour to two digits, so even an out-of-range value fits the buffer. 480
  // gives "08:00".
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", (minutes / 60) % 100, minutes % 60);
  return buffer;
}

bool readReminderTime(const std::string& raw, std::int16_t* minutes) {
  const std::string text = trimmed(raw);
  const std::size_t separator = text.find_first_of(":.");
  long hour = 0, minute = 0;
  // Without a separator substr takes the whole text, so "8" is hour 8, minute 0.
  if (!wholeNumber(text.substr(0, separator), &hour)) return false;
  if (separator != std::string::npos) {
    const std::string rest = text.substr(separator + 1);
    // Minutes need exactly two digits: "8:5" is refused, "8.30" gives 8 * 60 + 30 = 510.
    if (rest.size() != 2 || !wholeNumber(rest, &minute)) return false;
  }
  if (hour > 23 || minute > 59) return false;
  *minutes = static_cast<std::int16_t>(hour * 60 + minute);
  return true;
}

ReminderSettings reminderSettingsFromIniText(const std::string& iniText) {
  return settingsOf(IniFile(iniText));
}

bool readReminderSettings(const std::string& iniPath, ReminderSettings* settings) {
  IniFile ini;
  const bool read = loadIniFile(iniPath, &ini);
  *settings = read ? settingsOf(ini) : ReminderSettings();
  return read;
}

bool writeReminderSettings(const std::string& iniPath, const ReminderSettings& settings) {
  IniFile ini;
  // Going on with an unloaded file would write back only the reminder section and lose the rest.
  if (!loadIniFile(iniPath, &ini)) return false;
  // Reading drops an out-of-range value for the default, so it is clamped here: 20000 is stored as
  // 10080.
  const int lead = std::clamp<int>(settings.minutesBefore, 0, kMaxReminderLead);
  const int time = std::clamp<int>(settings.untimedTime, 0, 1439);
  ini.setValue(kReminderSection, kEnabledKey, settings.enabled ? "1" : "0");
  ini.setValue(kReminderSection, kLeadKey, std::to_string(lead));
  ini.setValue(kReminderSection, kUntimedKey, reminderTimeText(static_cast<std::int16_t>(time)));
  ini.setValue(kReminderSection, kAreasKey, idListText(settings.allAreas, settings.areas));
  ini.setValue(kReminderSection, kDepartmentsKey,
               idListText(settings.allDepartments, settings.departments));
  return writeIniFile(iniPath, ini);
}
