// Writing and reading lumo's one-line rule syntax.
#include "recurrence/rule_syntax.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "calendar/calendar.h"
#include "calendar/holiday_rule.h"
#include "common/codepage.h"
#include "recurrence/recurrence_kind.h"

namespace {

// Converts resubmission rules to key=value text and back. Writing looks up a kind-10 holiday by
// its stored bytes and puts out its name; reading finds the name in the calendar and copies the
// bytes into the rule again. The parser first splits the text into a map, then checks the keys,
// then the values common to all kinds, and last those of the kind at hand. Names are UTF-8 in the
// text but in the ANSI code page in the calendar, so they are converted in both directions.
bool readInteger(const std::string& text, long low, long high, long* value) {
  // Without this test an empty value would pass as 0, since strtol then stops at once on the
  // closing zero byte.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an older error would otherwise count
  // against this number.
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  *value = n;
  return true;
}

// notZero is for values counted from either end, such as -31..31, where 0 names no day.
bool inRange(long value, long low, long high, bool notZero = false) {
  return value >= low && value <= high && !(notZero && value == 0);
}

// Holiday rules compare without the day offset, which the resubmission
// rule keeps in the bytes of the first year.
bool sameHoliday(const std::uint8_t* parameters, const HolidayRule& rule) {
  std::uint8_t bytes[kHolidayRuleSize];
  holidayRuleToBytes(rule, bytes);
  for (int i = 0; i < kHolidayRuleSize; ++i) {
    // Bytes 1 and 2 hold the day offset in the resubmission rule. Everything else must agree,
    // including the day-off flag and the last year.
    if (i == 1 || i == 2) continue;
    if (bytes[i] != parameters[i]) return false;
  }
  return true;
}

}  // namespace

std::string ruleSyntaxOf(const RecurrenceRule& rule, const Calendar* calendar) {
  // An empty rule is written without its parameters, mode and count.
  if (rule.kind == 0) return "kind=0";
  std::string text = "kind=" + std::to_string(rule.kind);
  if (rule.kind == 10) {
    std::string name;
    if (calendar) {
      for (const Holiday& holiday : calendar->holidays()) {
        if (sameHoliday(rule.parameters, holiday.rule)) {
          name = ansiToUtf8(holiday.name);
          break;
        }
      }
    }
    if (name.empty()) name = "?";
    // A rule two days before a holiday reads, for example,
    // "kind=10,holiday=Ostersonntag,offset=-2,mode=0,count=-1".
    text += ",holiday=" + name + ",offset=" + std::to_string(dayOffsetOf(rule));
  } else {
    text += ",p1=" + std::to_string(rule.param(1)) + ",p2=" + std::to_string(rule.param(2)) +
            ",p3=" + std::to_string(rule.param(3));
  }
  text += ",mode=" + std::to_string(rule.holidayMode) + ",count=" + std::to_string(rule.count);
  return text;
}

bool parseRuleSyntax(const std::string& utf8Text, const Calendar& calendar, RecurrenceRule* rule,
                     std::string* problem) {
  auto fails = [&]() {
    *problem = "Wiedervorlage ung\xC3\xBCltig: " + utf8Text;
    return false;
  };
  std::map<std::string, std::string> values;
  std::size_t start = 0;
  // The test is <= so that an empty text or a trailing comma still yields an empty part, which is
  // then refused. After the last part start is size + 1 and the loop ends.
  while (start <= utf8Text.size()) {
    std::size_t comma = utf8Text.find(',', start);
    if (comma == std::string::npos) comma = utf8Text.size();
    const std::string part = utf8Text.substr(start, comma - start);
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos || eq == 0) return fails();
    // A repeated key overwrites the earlier value. Only the first "=" separates, so the value
    // itself may contain more.
    values[part.substr(0, eq)] = part.substr(eq + 1);
    start = comma + 1;
  }
  static const std::set<std::string> kRuleKeys = {"kind", "p1",    "p2",      "p3",
                                                  "mode", "count", "holiday", "offset"};
  for (const auto& entry : values) {
    if (!kRuleKeys.count(entry.first)) return fails();
  }
  // A missing key takes the fallback and counts as valid; only a key that is present can fail the
  // range check.
  auto number = [&](const char* key, long low, long high, long fallback, long* out) {
    auto it = values.find(key);
    if (it == values.end()) {
      *out = fallback;
      return true;
    }
    return readInteger(it->second, low, high, out);
  };
  long kind = 0, mode = 0, count = -1, p1 = 1, p2 = 1, p3 = 0;
  if (!number("kind", 0, 10, 0, &kind) || !number("mode", -1, 2, 0, &mode) ||
      !number("count", -1, 999, -1, &count)) {
    return fails();
  }
  // The rule is built in this local and copied to the caller only on success, which keeps the
  // caller's rule untouched on failure.
  RecurrenceRule out;
  if (kind == 0) {
    *rule = out;
    return true;
  }
  out.kind = static_cast<std::uint8_t>(kind);
  out.holidayMode = static_cast<std::int16_t>(mode);
  out.count = static_cast<std::int16_t>(count);
  if (kind == 10) {
    auto name = values.find("holiday");
    long offset = 0;
    if (name == values.end() || !number("offset", -99, 99, 0, &offset)) return fails();
    // The calendar's names are in the ANSI code page, so the wanted name is converted once before
    // the exact comparison.
    const std::string wanted = utf8ToAnsi(name->second);
    for (const Holiday& holiday : calendar.holidays()) {
      if (holiday.name != wanted) continue;
      setHolidayRule(out, holiday.rule, static_cast<std::int16_t>(offset));
      out.calendarLetter = static_cast<std::uint8_t>(calendar.kind());
      *rule = out;
      return true;
    }
    *problem = "Feiertag nicht gefunden: " + name->second;
    return false;
  }
  // These wide limits apply to parameters the kind doesn't use as well; they also make the casts
  // to 16 bits below fit. The narrower limits per kind follow.
  if (!number("p1", -999, 999, 1, &p1) || !number("p2", -999, 999, 1, &p2) ||
      !number("p3", -999, 999, 0, &p3)) {
    return fails();
  }
  bool valid = false;
  switch (kind) {
    case 1: case 2: valid = inRange(p1, 1, 999); break;
    case 3: case 4: valid = inRange(p1, 1, 999) && inRange(p2, -31, 31, true); break;
    case 5: case 6:
      valid = inRange(p1, 1, 999) && inRange(p2, -5, 5, true) && inRange(p3, 0, 6);
      break;
    // The interval is p3 here and its fallback is 0, so "kind=7,p1=24,p2=12" is refused until p3
    // is given.
    case 7: valid = inRange(p1, 1, 31) && inRange(p2, 1, 12) && inRange(p3, 1, 999); break;
    case 8: valid = inRange(p1, 1, 999) && inRange(p2, 0, 6); break;
    case 9: valid = inRange(p1, 1, 31) && inRange(p2, 0, 6); break;
    default: break;
  }
  if (!valid) return fails();
  out.setParam(1, static_cast<std::int16_t>(p1));
  out.setParam(2, static_cast<std::int16_t>(p2));
  out.setParam(3, static_cast<std::int16_t>(p3));
  // Among kinds 1 to 9 only the two daily ones record the calendar's letter, as their dialog does.
  if (kind == 1 || kind == 2) out.calendarLetter = static_cast<std::uint8_t>(calendar.kind());
  *rule = out;
  return true;
}
