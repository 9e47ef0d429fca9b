// Formatting and reading times of day on the five-minute grid.
#include "common/time_text.h"

#include <cctype>
#include <climits>

#include "common/codepage.h"
#include "common/prompts.h"

namespace {

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// A signed decimal integer filling the whole of `text`; false for an empty
// text, stray characters, or a value too long to mean anything.
bool readInteger(const std::string& text, int* value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == text.size()) return false;
  long result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
    if (result > 100000) return false;  // far outside any hour or minute
  }
  *value = static_cast<int>(negative ? -result : result);
  return true;
}

}  // namespace

std::string formatTimeOfDay(std::int16_t minutes) {
  if (minutes == kNoTime) return std::string();
  const int hour = minutes / 60;
  const int minute = minutes % 60;
  auto twoDigits = [](int n) {
    std::string s = std::to_string(n);
    return n >= 0 && n < 10 ? "0" + s : s;
  };
  return twoDigits(hour) + ":" + twoDigits(minute);
}

bool readTimeOfDay(const std::string& text, std::int16_t* minutes) {
  if (text.empty()) {
    *minutes = kNoTime;
    return true;
  }
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;
  std::size_t start = 0;
  while (start < compact.size() && !isNumberChar(compact[start])) ++start;
  compact.erase(0, start);

  std::size_t run = 0;
  while (run < compact.size() && isNumberChar(compact[run])) ++run;
  const std::string hourText = compact.substr(0, run);
  // The character after the hour is the separator, whatever it is.
  const std::string minuteText = run + 1 <= compact.size() ? compact.substr(run + 1) : "";

  int hour = 0;
  int minute = 0;
  if (!readInteger(hourText, &hour) || !readInteger(minuteText, &minute)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || minute % 5 != 0) return false;
  *minutes = static_cast<std::int16_t>(hour * 60 + minute);
  return true;
}

bool parseTimeOfDay(const std::string& text, std::int16_t* minutes) {
  if (readTimeOfDay(text, minutes)) return true;
  prompts().messageBox(utf8ToAnsi("Ungültige Zeitangabe (5-min.-Raster)!"), "Achtung!",
                       MessageIcon::stop, MessageButtons::ok);
  return false;
}
