// make_calendar_definition: writes a calendar definition file (G_KAL.GK3)
// from its readable source (data/g_kal.txt, UTF-8; the format is described
// at the top of that file).
//
//   make_calendar_definition SOURCE OUTPUT
//
// Exit code 0 on success, 1 when the source has an error (reported with its
// line number), 2 when the output cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/atomic_write.h"
#include "common/codepage.h"

namespace {

// Succeeds only when the whole text is one decimal number from minimum to maximum; on failure
// *value keeps what it held, so a caller's default survives a refused field.
bool readInt(const std::string& text, int minimum, int maximum, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a leftover error would make a good
  // number fail.
  errno = 0;
  const long result = std::strtol(text.c_str(), &end, 10);
  // A non-null character at end means trailing text: "12x" stops at the x and is refused. The
  // range test runs on the long, before the cast narrows it.
  if (errno != 0 || *end != '\0' || result < minimum || result > maximum) return false;
  *value = static_cast<int>(result);
  return true;
}

// "day.month" as the day of the year in a common year.
bool readDayMonth(const std::string& text, int* dayOfYear) {
  const std::size_t dot = text.find('.');
  int day = 0, month = 0;
  // The order matters: month is known to be 1 to 12 before daysInMonth sees it. "31.4" passes both
  // range checks and fails here, as does "29.2", because 2001 is a common year.
  if (dot == std::string::npos || !readInt(text.substr(0, dot), 1, 31, &day) ||
      !readInt(text.substr(dot + 1), 1, 12, &month) || day > Calendar::daysInMonth(month, 2001))
    return false;
  *dayOfYear = Calendar::dayOfYear(day, month, 2001);
  return true;
}

std::string restOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : rest.substr(start);
}

// Missing fields need no stream check: they leave empty strings, which the tests below refuse. A
// failure can leave the holiday partly filled, so the caller keeps it only on success.
bool parseHoliday(std::istringstream& in, Holiday* holiday) {
  std::string dayOff, first, last, letter, parameter, weekday;
  in >> dayOff >> first >> last >> letter >> parameter >> weekday;
  int value = 0;
  HolidayRule& rule = holiday->rule;
  if (!readInt(dayOff, 0, 1, &value)) return false;
  rule.dayOff = static_cast<std::uint8_t>(value);
  if (!readInt(first, 0, kLastYear, &value)) return false;
  rule.firstYear = static_cast<std::int16_t>(value);
  if (!readInt(last, 0, kLastYear, &value)) return false;
  rule.lastYear = static_cast<std::int16_t>(value);
  if (letter.size() != 1) return false;
  rule.letter = letter[0];
  switch (rule.letter) {
    case kRuleDate:
    case kRuleWeekday:
      if (!readDayMonth(parameter, &value)) return false;
      break;
    case kRuleEaster:
    case kRuleAdvent:
    case kRuleLeapDay:
      if (!readInt(parameter, -366, 366, &value)) return false;
      break;
    default:
      return false;
  }
  rule.parameter = static_cast<std::int16_t>(value);
  // Other rules must still fill the weekday column with "-"; without it the first word of the name
  // would be read as the weekday.
  if (rule.letter == kRuleWeekday) {
    if (!readInt(weekday, 0, 6, &value)) return false;
    rule.weekday = static_cast<std::uint8_t>(value);
  } else if (weekday != "-") {
    return false;
  }
  holiday->name = utf8ToAnsi(restOfLine(in));
  // The limit counts bytes after the conversion, not those of the UTF-8 source.
  return !holiday->name.empty() && holiday->name.size() <= 255;
}

// Names are split at whitespace, so one name cannot contain a blank; the caller checks the count.
std::vector<std::string> readNames(std::istringstream& in) {
  std::vector<std::string> names;
  std::string name;
  while (in >> name) names.push_back(utf8ToAnsi(name));
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_calendar_definition SOURCE OUTPUT\n");
    return 1;
  }
  std::ifstream source(argv[1]);
  if (!source) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  char kind = kKindPlain;
  std::vector<std::string> weekdays, months;
  std::vector<Holiday> holidays;
  // Two pairs of weekday number and flag, used as they stand when the source has no weekend line.
  int weekend[4] = {5, 1, 6, 1};

  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    std::istringstream in(line);
    std::string key;
    // Only a # that starts the first word makes a comment; later in a line it is data.
    if (!(in >> key) || key[0] == '#') continue;
    bool ok = true;
    if (key == "kind") {
      std::string letter;
      ok = static_cast<bool>(in >> letter) && (letter == "G" || letter == "E");
      if (ok) kind = letter[0];
    } else if (key == "weekdays") {
      weekdays = readNames(in);
      ok = weekdays.size() == kWeekdayCount;
    } else if (key == "months") {
      months = readNames(in);
      ok = months.size() == kMonthCount;
    } else if (key == "weekend") {
      std::string field;
      // Even positions take a weekday from 0 to 6, odd ones a flag: "6 1 0 0" gives the pairs (6,
      // 1) and (0, 0).
      for (int i = 0; i < 4 && ok; ++i)
        ok = static_cast<bool>(in >> field) && readInt(field, 0, i % 2 ? 1 : 6, &weekend[i]);
    } else if (key == "holiday") {
      Holiday holiday;
      ok = parseHoliday(in, &holiday);
      if (ok) holidays.push_back(holiday);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s:%d: invalid line: %s\n", argv[1], number, line.c_str());
      return 1;
    }
  }
  // The loop checks only lines that occur, so a source without one of the name lines is caught
  // here.
  if (weekdays.size() != kWeekdayCount || months.size() != kMonthCount) {
    std::fprintf(stderr, "%s: weekday or month names missing\n", argv[1]);
    return 1;
  }

  std::unique_ptr<Calendar> calendar;
  // The kind letter goes no further than this choice; the class of the object carries it into
  // definitionFileBytes.
  if (kind == kKindSubstitute) {
    calendar = std::make_unique<SubstituteDayCalendar>();
  } else {
    calendar = std::make_unique<Calendar>();
  }
  calendar->setWeekdayNames(weekdays);
  calendar->setMonthNames(months);
  calendar->setWeekend(0, weekend[0], weekend[1] != 0);
  calendar->setWeekend(1, weekend[2], weekend[3] != 0);
  calendar->setHolidays(holidays);
  // Reached only after the whole source has been accepted, so an invalid line leaves an existing
  // output file untouched.
  if (writeFileAtomically(argv[2], definitionFileBytes(*calendar)) != kIoOk) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 2;
  }
  return 0;
}
