// The calendar commands of lumo: days, easter, advent, info, diff, month,
// and calendar region (the holidays of a state, country or canton).
//
// They work on the Calendar loaded from the definition file of the data
// directory. Messages of the core (the loader's, "Datum ungültig!") go to
// stderr; questions are answered with Cancel.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "calendar/calendar_info.h"
#include "calendar/date_calculator.h"
#include "calendar/date_text.h"
#include "calendar/holiday_regions.h"
#include "calendar/month_table.h"
#include "calendar/region_holidays.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "settings/region_settings.h"
#include "settings/settings_file.h"

namespace {

// Zero padding keeps the fixed ten-character form that readIsoDate takes back: 5 March 2027
// becomes "2027-03-05".
std::string isoDate(DayNumber value) {
  const Date date = Calendar::dateOf(value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

// Tests the form only; whether the day exists is left to the caller. `date` is written only on
// success.
bool readIsoDate(const std::string& text, Date* date) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // The trailing %c must find nothing, so exactly three conversions count as success. "2027-01-15"
  // gives 3, while "2027-01-1x" gives 4 because the x lands in `tail`, and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
  *date = Date{day, month, year};
  return true;
}

// A date argument in ISO form or in one of the program's own forms.
bool readDateArg(Calendar& calendar, const std::string& utf8Text, DayNumber* value) {
  Date date;
  // A text in ISO form is decided here for good: 2027-02-30 is refused with the message and not
  // tried again in the other date forms.
  if (readIsoDate(utf8Text, &date)) {
    if (!calendar.isValidDate(date.day, date.month, date.year)) {
      printError("Datum ung\xC3\xBCltig!");
      return false;
    }
    *value = Calendar::dayNumberOf(date.day, date.month, date.year);
    return true;
  }
  // The core's date reader works on Windows-1252, so the UTF-8 argument is converted first.
  return readDateText(calendar, argToAnsi(utf8Text), value);
}

bool readYearArg(const std::string& text, int* year) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The last test catches numbers that do not fit an int. Where long has 64 bits, 4294969323 would
  // be cut down to 2027 and pass the range test; comparing with the uncut value refuses it. The
  // test of *end refuses trailing characters, as in "2027x".
  if (text.empty() || *end != '\0' || !Calendar::isValidYear(static_cast<int>(value)) ||
      value != static_cast<int>(value)) {
    printError("Jahr ung\xC3\xBCltig (" + std::to_string(kFirstYear) + " bis " +
               std::to_string(kLastYear) + "): " + text);
    return false;
  }
  *year = static_cast<int>(value);
  return true;
}

// The calendar of this run, or null after its message (exit code 3).
Calendar* usableCalendar(CliContext& context) {
  Calendar* calendar = cliCalendar(context);
  if (calendar == nullptr) return nullptr;
  // A calendar object can exist without a usable definition, so a non-null pointer alone is not
  // enough for the commands.
  if (!calendar->isLoaded()) {
    printError("Datei " + ansiToUtf8(calendar->fileName()) + " ung\xC3\xBCltig!");
    return nullptr;
  }
  return calendar;
}

// Writes the bytes as they are, without a line end or format processing, so a percent sign in a
// holiday name does no harm and callers add their own "\n".
void printUtf8(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// holidaysOfDay yields indexes into holidays(); the first negative one ends the list, and using it
// as an index would read outside the holidays. A day without holidays gives "".
std::string holidayNames(const Calendar& calendar, int n, int year, const char* separator) {
  std::string names;
  for (std::int16_t index : calendar.holidaysOfDay(n, year)) {
    if (index < 0) break;
    if (!names.empty()) names += separator;
    names += calendar.holidays()[index].name;
  }
  return names;
}

// Walks the day numbers from VON to BIS, both included, and carries the working-day counts along.
// Equal dates give one day. All refusals come before the first output, so a failed call leaves
// stdout empty.
int daysCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 2) {
    printError("Aufruf: lumo days VON BIS");
    return kExitUsage;
  }
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  DayNumber from = 0, to = 0;
  if (!readDateArg(*calendar, args.positional[0], &from) ||
      !readDateArg(*calendar, args.positional[1], &to))
    return kExitUsage;
  if (from > to) {
    printError("Das erste Datum liegt nach dem zweiten!");
    return kExitUsage;
  }

  // The working-day counts run on from day to day; only the first day's
  // counts are asked of the calendar.
  int monthWorking = 0, yearWorking = 0;
  bool first = true;
  if (context.json) printUtf8("[");
  for (DayNumber value = from; value <= to; ++value) {
    const Date date = Calendar::dateOf(value);
    const int n = Calendar::dayOfYear(date.day, date.month, date.year);
    if (first) {
      // On 1 January both counts rightly start at 0. Otherwise they are set to the state at the
      // end of the previous day, since the loop adds the day itself further down. For a start on
      // 10 March, the year count runs to 9 March; taking off the count up to the last day of
      // February leaves the working days of 1 to 9 March.
      if (n > 1) {
        const Date previous = Calendar::dateOf(value - 1);
        yearWorking = calendar->workingDayOfYear(previous.day, previous.month, previous.year);
        monthWorking = yearWorking;
        if (date.month > 1) {
          const int m = date.month - 1;
          monthWorking -= calendar->workingDayOfYear(Calendar::daysInMonth(m, date.year), m,
                                                     date.year);
        }
        if (date.day == 1) monthWorking = 0;
      }
    } else {
      // Resets must come before the day is counted below, so that a working first day of a month
      // gets number 1 and not 0.
      if (date.day == 1) monthWorking = 0;
      if (n == 1) yearWorking = 0;
    }
    first = false;
    const bool free = calendar->isFreeDay(n, date.day, date.month, date.year);
    if (!free) {
      ++monthWorking;
      ++yearWorking;
    }
    char line[256];
    if (context.json) {
      // On a free day the month number is shown as 0, but the year count keeps its running value:
      // after a Friday with 10, a free Saturday shows 0 and 10. The comma goes before each object
      // except the first, which keeps the array valid.
      std::snprintf(line, sizeof line,
                    "%s\n{\"date\":\"%s\",\"dayNumber\":%d,\"weekday\":%d,\"dayOfYear\":%d,"
                    "\"week\":%d,\"workingDayOfMonth\":%d,\"workingDayOfYear\":%d,"
                    "\"free\":%s,\"holidays\":[",
                    value == from ? "" : ",", isoDate(value).c_str(), value,
                    Calendar::weekdayOfDayNumber(value), n,
                    Calendar::weekOfYear(date.day, date.month, date.year),
                    free ? 0 : monthWorking, yearWorking, free ? "true" : "false");
      // Only numbers and the date go through the fixed buffer. Holiday names have no known length
      // and are added to a string instead.
      std::string out = line;
      bool firstName = true;
      for (std::int16_t index : calendar->holidaysOfDay(n, date.year)) {
        if (index < 0) break;
        if (!firstName) out += ",";
        firstName = false;
        out += jsonString(ansiToUtf8(calendar->holidays()[index].name));
      }
      printUtf8(out + "]}");
    } else {
      // Nine columns separated by tabs, the holidays last. That column is empty on a day without
      // holidays, but its tab is still written.
      std::snprintf(line, sizeof line, "%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t",
                    isoDate(value).c_str(), value, Calendar::weekdayOfDayNumber(value), n,
                    Calendar::weekOfYear(date.day, date.month, date.year),
                    free ? 0 : monthWorking, yearWorking, free ? 1 : 0);
      printAnsiLine(line + holidayNames(*calendar, n, date.year, ", "));
    }
  }
  if (context.json) printUtf8("\n]\n");
  return kExitOk;
}

// Shared by easter and advent, which differ only in the usage text and in the function that gives
// the day of the year for a year.
int yearDatesCommand(CliContext& context, const CliArgs& args, const char* usage,
                     int (*dayOfYearOf)(int year)) {
  if (args.positional.empty()) {
    printError(usage);
    return kExitUsage;
  }
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  std::vector<int> years;
  // Reads all years before printing anything, so one bad year among several refuses the whole call
  // instead of leaving a half-written JSON array.
  for (const std::string& arg : args.positional) {
    int year = 0;
    if (!readYearArg(arg, &year)) return kExitUsage;
    years.push_back(year);
  }
  if (context.json) printUtf8("[");
  for (std::size_t i = 0; i < years.size(); ++i) {
    int day = 0, month = 0;
    // Turns the day of the year into day and month, which come back through the last two
    // arguments. Easter 2023 is day 99; 90 days lie before April, so the result is 9 April,
    // "2023-04-09".
    Calendar::dateOfDayOfYear(dayOfYearOf(years[i]), years[i], day, month);
    const std::string date = isoDate(Calendar::dayNumberOf(day, month, years[i]));
    if (context.json) {
      printUtf8(std::string(i ? "," : "") + "{\"year\":" + std::to_string(years[i]) +
                ",\"date\":\"" + date + "\"}");
    } else {
      printAnsiLine(date);
    }
  }
  if (context.json) printUtf8("]\n");
  return kExitOk;
}

int easterCommand(CliContext& context, const CliArgs& args) {
  return yearDatesCommand(context, args, "Aufruf: lumo easter JAHR...", &Calendar::easterSunday);
}

int adventCommand(CliContext& context, const CliArgs& args) {
  return yearDatesCommand(context, args, "Aufruf: lumo advent JAHR...", &Calendar::firstAdvent);
}

int infoCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo info DATUM");
    return kExitUsage;
  }
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  DayNumber value = 0;
  if (!readDateArg(*calendar, args.positional[0], &value)) return kExitUsage;
  // calendarInfoLines gets no date of its own, so the wanted day has to be made the calendar's
  // current one first.
  calendar->setCurrentDayNumber(value);
  const auto lines = calendarInfoLines(*calendar);
  if (context.json) {
    std::string out = "{\"date\":\"" + isoDate(value) + "\",\"lines\":[";
    for (std::size_t i = 0; i < lines.size(); ++i)
      out += (i ? "," : "") + jsonString(ansiToUtf8(lines[i]));
    printUtf8(out + "]}\n");
  } else {
    for (const std::string& line : lines) printAnsiLine(line);
  }
  return kExitOk;
}

int diffCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 2) {
    printError("Aufruf: lumo diff DATUM1 DATUM2");
    return kExitUsage;
  }
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  DayNumber start = 0, current = 0;
  if (!readDateArg(*calendar, args.positional[0], &start) ||
      !readDateArg(*calendar, args.positional[1], &current))
    return kExitUsage;
  // The second date becomes the current date because calculatorLines is given only the start.
  // Unlike days, this command does not test the order of the two dates.
  calendar->setCurrentDayNumber(current);
  if (context.json) {
    CalculatorNumbers numbers;
    calculatorNumbers(*calendar, start, current, &numbers);
    printUtf8("{\"from\":\"" + isoDate(start) + "\",\"to\":\"" + isoDate(current) +
              "\",\"days\":" + std::to_string(numbers.days) +
              ",\"workingDays\":" + std::to_string(numbers.workingDays) +
              ",\"weeks\":" + std::to_string(numbers.weeks) + "}\n");
  } else {
    // Empty lines are left out of the text output.
    for (const std::string& line : calculatorLines(*calendar, start))
      if (!line.empty()) printAnsiLine(line);
  }
  return kExitOk;
}

// A month as a number or as (a part of) its name.
bool readMonthArg(const Calendar& calendar, const std::string& utf8Text, int* month) {
  char* end = nullptr;
  const long value = std::strtol(utf8Text.c_str(), &end, 10);
  // A text that is a number throughout is judged only as a number: "13" goes to the error message
  // and is not searched for among the names.
  if (!utf8Text.empty() && *end == '\0') {
    if (value >= 1 && value <= kMonthCount) {
      *month = static_cast<int>(value);
      return true;
    }
  } else if (!utf8Text.empty()) {
    // The first month whose name contains the text wins, ignoring ASCII case. With the names Juni
    // and Juli, "ju" gives 6. An empty text must not get here, since it would be found in every
    // name and give month 1.
    const std::string wanted = upperAscii(argToAnsi(utf8Text));
    for (int m = 1; m <= kMonthCount; ++m) {
      if (upperAscii(calendar.monthName(m)).find(wanted) != std::string::npos) {
        *month = m;
        return true;
      }
    }
  }
  printError("Monat ung\xC3\xBCltig: " + utf8Text);
  return false;
}

int monthCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 2) {
    printError("Aufruf: lumo month MONAT JAHR");
    return kExitUsage;
  }
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  int month = 0, year = 0;
  if (!readMonthArg(*calendar, args.positional[0], &month) ||
      !readYearArg(args.positional[1], &year))
    return kExitUsage;

  // The grid, the heads and the holiday lines are built once and serve both the JSON and the text
  // output.
  const MonthTable table = buildMonthTable(*calendar, month, year);
  const std::vector<std::string> heads = weekdayHeads(*calendar);
  const std::vector<std::string> holidays = holidayLines(*calendar, month, year);
  const int columns = static_cast<int>(heads.size());
  if (context.json) {
    std::string out = "{\"title\":" + jsonString(ansiToUtf8(monthTitle(*calendar, month, year))) +
                      ",\"weekdays\":[";
    for (int c = 0; c < columns; ++c) out += (c ? "," : "") + jsonString(ansiToUtf8(heads[c]));
    out += "],\"weeks\":[";
    for (int r = 0; r < kGridRows; ++r) {
      out += r ? ",[" : "[";
      // The number of heads comes from the calendar and the row width of the table is fixed, so
      // the loop stops at the smaller of the two. Empty cells stay in the JSON as 0.
      for (int c = 0; c < columns && c < kMonthTableColumns; ++c)
        out += (c ? "," : "") + std::to_string(table.cells[r][c]);
      out += "]";
    }
    out += "],\"holidays\":[";
    for (std::size_t i = 0; i < holidays.size(); ++i)
      out += (i ? "," : "") + jsonString(ansiToUtf8(holidays[i]));
    printUtf8(out + "]}\n");
    return kExitOk;
  }
  printAnsiLine(monthTitle(*calendar, month, year));
  std::string line;
  for (int c = 0; c < columns; ++c) line += (c ? " " : "") + heads[c];
  printAnsiLine(line);
  for (int r = 0; r < kGridRows; ++r) {
    line.clear();
    for (int c = 0; c < columns && c < kMonthTableColumns; ++c) {
      char cell[8];
      // An empty cell takes the same width as a two-digit day, so the days after it stay in their
      // columns.
      if (table.cells[r][c] == 0) {
        std::snprintf(cell, sizeof cell, "%s  ", c ? " " : "");
      } else {
        std::snprintf(cell, sizeof cell, "%s%2d", c ? " " : "", table.cells[r][c]);
      }
      line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Trailing blanks are gone by now, so a grid row without days prints as an empty line.
    printAnsiLine(line);
  }
  if (!holidays.empty()) printAnsiLine("");
  for (const std::string& holiday : holidays) printAnsiLine(holiday);
  return kExitOk;
}

constexpr const char kRegionUsage[] = "Aufruf: lumo calendar region [LIST | CODE]";

int listRegions(CliContext& context, const std::string& chosen) {
  std::string out = "[";
  for (const HolidayRegion& region : holidayRegions()) {
    const bool current = chosen == region.code;
    if (context.json) {
      // `out` starts as "[", so a size above 1 means that an entry is already there and a comma is
      // needed.
      out += std::string(out.size() > 1 ? "," : "") + "\n{\"code\":\"" + region.code +
             "\",\"name\":" + jsonString(ansiToUtf8(region.name)) +
             ",\"chosen\":" + (current ? "true" : "false") + "}";
    } else {
      printAnsiLine(std::string(region.code) + "\t" + region.name + (current ? "\t*" : ""));
    }
  }
  if (context.json) printUtf8(out + "\n]\n");
  return kExitOk;
}

int showChosenRegion(CliContext& context, const std::string& chosen) {
  // Null when the remembered code is not in the region table. The code is then still shown, with a
  // null name in JSON or marked as unknown in the text.
  const HolidayRegion* region = findHolidayRegion(chosen);
  if (context.json) {
    printUtf8(chosen.empty() ? std::string("{\"code\":null,\"name\":null}\n")
                             : "{\"code\":" + jsonString(ansiToUtf8(chosen)) + ",\"name\":" +
                                   (region ? jsonString(ansiToUtf8(region->name)) : "null") + "}\n");
  } else if (chosen.empty()) {
    printAnsiLine("Keine Region gew\xE4hlt");
  } else {
    printAnsiLine(region ? regionTitle(*region) : chosen + " (unbekannte Region)");
  }
  return kExitOk;
}

// lumo calendar region: without an argument the remembered region, LIST all
// regions, CODE takes the region's holidays into G_KAL.GK3 (the user's own
// holidays stay at the end) and remembers the choice in LumoRask.INI.
int calendarCommand(CliContext& context, const CliArgs& args) {
  // The verb is counted here too: p[0] is "region" and p[1], if given, is LIST or a code.
  const std::vector<std::string>& p = args.positional;
  if (p.empty() || p[0] != "region" || p.size() > 2) {
    printError(kRegionUsage);
    return kExitUsage;
  }
  const std::string iniPath = settingsFilePath(context.dataDir);
  std::string chosen;
  readHolidayRegion(iniPath, &chosen);
  if (p.size() == 1) return showChosenRegion(context, chosen);
  if (upperAscii(p[1]) == "LIST") return listRegions(context, chosen);

  const HolidayRegion* region = findHolidayRegion(p[1]);
  if (region == nullptr) {
    printError("Unbekannte Region: " + p[1] + " (lumo calendar region LIST zeigt alle)");
    return kExitUsage;
  }
  // The lock has to come before usableCalendar, which loads the definition file on its first use.
  // Loading first could let this run save over a change that another writer made in between.
  // Showing and listing have returned by now and take no lock.
  if (!cliLockForWriting(context)) return kExitBusy;
  Calendar* calendar = usableCalendar(context);
  if (calendar == nullptr) return kExitUnusable;
  RegionChange change;
  if (!planRegionChange(*calendar, *region, context.dataDir, &change)) return kExitUnusable;
  // When the plan finds no difference the definition file is not rewritten, but the region is
  // still remembered below.
  if (change.changes) {
    applyRegionChange(*calendar, change);
    if (!calendar->saveDefinition(false)) return kExitRefused;
  }
  // Comes after the definition is saved: if that fails, the function has already returned and
  // LumoRask.INI keeps the earlier region.
  if (!writeHolidayRegion(iniPath, region->code)) {
    printError("Datei " + iniPath + " kann nicht geschrieben werden!");
    return kExitRefused;
  }
  std::vector<std::string> kept;
  for (const Holiday& holiday : change.kept) kept.push_back(ansiToUtf8(holiday.name));
  if (context.json) {
    std::string out = "{\"code\":\"" + std::string(region->code) +
                      "\",\"name\":" + jsonString(ansiToUtf8(region->name)) +
                      ",\"changed\":" + (change.changes ? "true" : "false") +
                      ",\"holidays\":" + std::to_string(change.holidays.size()) + ",\"kept\":[";
    for (std::size_t i = 0; i < kept.size(); ++i) out += (i ? "," : "") + jsonString(kept[i]);
    printUtf8(out + "]}\n");
    return kExitOk;
  }
  // change.holidays is the complete new list with the kept ones in it, so they are subtracted to
  // get the region's share: 14 in all with 2 kept prints 12 and 2.
  const std::size_t own = change.kept.size();
  printAnsiLine("Feiertage von " + regionTitle(*region) + ": " +
                std::to_string(change.holidays.size() - own) + " der Region, " +
                std::to_string(own) + " eigene" + (change.changes ? "" : ", unver\xE4ndert"));
  for (const Holiday& holiday : change.kept) printAnsiLine("Behalten: " + holiday.name);
  return kExitOk;
}

// The summary text is split after \xBC because a hex escape takes in every hex digit that follows,
// and the "be" of the next word would become part of it. The bounds 0 and 1 count only what
// follows the verb, matching the sizes 1 and 2 in calendarCommand.
const CommandRegistration kCalendar(
    "calendar", "calendar region [LIST | CODE] [--json]", &calendarCommand,
    CommandOptions()
        .summary("Die Feiertage eines Bundeslands, Landes oder Kantons \xC3\xBC" "bernehmen")
        .verb("region", CommandOptions().flags({"json"}).positional(0, 1)));
const CommandRegistration kDays(
    "days", "days VON BIS [--json]", &daysCommand,
    CommandOptions()
        .summary("Jeder Tag von VON bis BIS: Nummer, Wochentag, Woche, Arbeitstage, Feiertage")
        .flags({"json"})
        .positional(2, 2));
// Only a lower bound is given here, as the command takes a list of years.
const CommandRegistration kEaster("easter", "easter JAHR... [--json]", &easterCommand,
                                  CommandOptions()
                                      .summary("Das Datum des Ostersonntags")
                                      .flags({"json"})
                                      .positional(1));
const CommandRegistration kAdvent("advent", "advent JAHR... [--json]", &adventCommand,
                                  CommandOptions()
                                      .summary("Das Datum des ersten Advents")
                                      .flags({"json"})
                                      .positional(1));
const CommandRegistration kInfo("info", "info DATUM [--json]", &infoCommand,
                                CommandOptions()
                                    .summary("Die Zeilen des Kalenderinformationsfensters")
                                    .flags({"json"})
                                    .positional(1, 1));
const CommandRegistration kDiff("diff", "diff DATUM1 DATUM2 [--json]", &diffCommand,
                                CommandOptions()
                                    .summary("Tage, Arbeitstage und Wochen zwischen zwei Daten")
                                    .flags({"json"})
                                    .positional(2, 2));
const CommandRegistration kMonth("month", "month MONAT JAHR [--json]", &monthCommand,
                                 CommandOptions()
                                     .summary("Das Monatsblatt mit den Feiertagen des Monats")
                                     .flags({"json"})
                                     .positional(2, 2));

}  // namespace

// Loads the calendar on the first call and hands out the same object for the rest of the run. The
// static pointer owns it, so callers must not delete it, and a current date set by one caller is
// seen by the others. The directory of the first call decides.
Calendar* cliCalendar(CliContext& context) {
  static std::unique_ptr<Calendar> calendar;
  static bool tried = false;
  // A separate flag is needed because a null pointer can also mean a failed load; without it each
  // further call would try the file again.
  if (!tried) {
    tried = true;
    calendar = loadCalendar(context.dataDir + kDefinitionFileName);
  }
  return calendar.get();
}
