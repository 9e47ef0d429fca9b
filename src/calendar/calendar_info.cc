// The lines of the calendar information window.
#include "calendar/calendar_info.h"

#include <cstdio>

#include "calendar/date_text.h"
#include "calendar/moon_phases.h"

namespace {

// The width is a minimum: a longer number is not cut.
std::string rightAligned(int value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  return buffer;
}

}  // namespace

// Takes the date apart once and builds every line from it.
std::array<std::string, kInfoLineCount> calendarInfoLines(const Calendar& calendar) {
  std::array<std::string, kInfoLineCount> lines;
  const DayNumber today = calendar.currentDate();
  const Date date = Calendar::dateOf(today);
  const int n = Calendar::dayOfYear(date.day, date.month, date.year);

  // Both texts bring their own closing bracket; the opening one is added with the date.
  std::string holiday = "kein Feiertag)";
  const HolidayIndices indices = calendar.holidaysOfDay(n, date.year);
  // Only the first holiday of the day is named, and it may be a shown-only one, which
  // holidayNameOf would skip.
  if (indices[0] >= 0) holiday = calendar.holidays()[indices[0]].name + ")";
  lines[0] = calendar.weekdayName(Calendar::weekdayOf(date.day, date.month, date.year)) + ", " +
             dateTextOf(date.day, date.month, date.year) + " (" + holiday;

  const MoonPhaseTable moons = moonPhases(date.month, date.year);
  // The table reaches beyond the month; moonText keeps the phases inside it, so a month with two
  // full moons lists both.
  lines[1] = " VM: " + moonText(moons, kFirstFullMoon, date.month);
  lines[2] = " NM: " + moonText(moons, kFirstNewMoon, date.month);

  // On a free day the month figure is 0 while the year figure keeps its count. With only weekends
  // free, Sunday 9 January 2000 gives 0 and 5.
  lines[3] = " " + rightAligned(n, 3) + ". Tag d.J.,  " +
             rightAligned(calendar.workingDayOfMonth(date.day, date.month, date.year), 2) +
             ". Wt.d.M.,  " +
             rightAligned(calendar.workingDayOfYear(date.day, date.month, date.year), 3) +
             ". Wt.d.J.";

  const int julianYear = Calendar::julianYear(today);
  lines[4] = " " + rightAligned(Calendar::weekOfYear(date.day, date.month, date.year), 2) +
             ". Woche  " + (Calendar::isLeapYear(date.year) ? "" : "kein ") + "Schaltjahr  I: " +
             rightAligned(Calendar::yearModulo15(julianYear), 2);
  // The golden number is left out for calendars with substitute days.
  if (calendar.kind() == kKindPlain)
    lines[4] += "  GZ: " + std::to_string(Calendar::goldenNumber(date.year));

  lines[5] = " Jul. Tag: " + rightAligned(today, 7) + "   Jul. Jahr: " + rightAligned(julianYear, 4);
  return lines;
}
