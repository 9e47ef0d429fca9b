// The date calculator: days, working days and weeks between a start date
// and the calendar's current date.
#pragma once

#include <string>
#include <vector>

#include "calendar/calendar.h"

// Working days after the earlier of the two dates up to and including the
// later one (the order of the arguments does not matter). Shows the wait
// cursor when the dates lie in different years.
int workingDaysBetween(const Calendar& calendar, DayNumber first, DayNumber second);

struct CalculatorNumbers {
  int days = 0;         // |current - start|
  int workingDays = 0;  // workingDaysBetween
  int weeks = 0;        // days div weekdayCount
};

// False when either date is outside the range.
bool calculatorNumbers(const Calendar& calendar, DayNumber start, DayNumber current,
                       CalculatorNumbers* numbers);

// The calculator's text: "Datum ungültig!" alone when the start date is
// outside the range; otherwise the date line ("dateText(start) - current
// date text"), an empty line, and the three "= ..." lines.
std::vector<std::string> calculatorLines(const Calendar& calendar, DayNumber start);
