// Distances between two dates in days, working days and weeks.
#include "calendar/date_calculator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "calendar/date_text.h"
#include "common/prompts.h"

namespace {

// For a free day this is the count up to the last working day before it.
int workingDayOfYearOf(const Calendar& calendar, DayNumber value) {
  const Date date = Calendar::dateOf(value);
  return calendar.workingDayOfYear(date.day, date.month, date.year);
}

// Asking for the last day of December gives the total for the year.
int workingDaysOfYear(const Calendar& calendar, int year) {
  return calendar.workingDayOfYear(Calendar::daysInMonth(kMonthCount, year), kMonthCount, year);
}

std::string numberLine(int value, const char* unit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "= %7d %s", value, unit);
  return buffer;
}

}  // namespace

// Subtracting the running counts leaves out the earlier date and includes the later one. With only
// weekends free, Friday 7 to Monday 10 January 2000 is 6 - 5 = 1.
int workingDaysBetween(const Calendar& calendar, DayNumber first, DayNumber second) {
  const DayNumber earlier = std::min(first, second);
  const DayNumber later = std::max(first, second);
  const int earlierYear = Calendar::dateOf(earlier).year;
  const int laterYear = Calendar::dateOf(later).year;
  if (earlierYear == laterYear)
    return workingDayOfYearOf(calendar, later) - workingDayOfYearOf(calendar, earlier);
  // Whole-year counts test every day of the year, so only this path shows the wait cursor.
  WaitCursor wait;
  // Adds the rest of the earlier year, the full years between and the start of the later year; for
  // neighbouring years the loop does not run.
  int count = workingDaysOfYear(calendar, earlierYear) - workingDayOfYearOf(calendar, earlier);
  for (int year = earlierYear + 1; year < laterYear; ++year)
    count += workingDaysOfYear(calendar, year);
  return count + workingDayOfYearOf(calendar, later);
}

bool calculatorNumbers(const Calendar& calendar, DayNumber start, DayNumber current,
                       CalculatorNumbers* numbers) {
  // On failure `numbers` stays untouched.
  if (!Calendar::isInRange(start) || !Calendar::isInRange(current)) return false;
  numbers->days = std::abs(current - start);
  numbers->workingDays = workingDaysBetween(calendar, start, current);
  // A calendar without weekday names would otherwise cause a division by zero.
  const int weekLength = calendar.weekdayCount() > 0 ? calendar.weekdayCount() : kWeekdayCount;
  // Only complete weeks count: 13 days are 1 week of seven days.
  numbers->weeks = numbers->days / weekLength;
  return true;
}

std::vector<std::string> calculatorLines(const Calendar& calendar, DayNumber start) {
  CalculatorNumbers numbers;
  // The range check comes before start is turned into a date text.
  if (!calculatorNumbers(calendar, start, calendar.currentDate(), &numbers))
    return {"Datum ung\xFCltig!"};
  return {dateText(start) + " - " + currentDateText(calendar), "",
          numberLine(numbers.days, "Tag(e)"), numberLine(numbers.workingDays, "Werktag(e)"),
          numberLine(numbers.weeks, "Woche(n)")};
}
