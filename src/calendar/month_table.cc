// The day table, title, column heads and holiday lines of the month grid.
#include "calendar/month_table.h"

#include <algorithm>
#include <cstdio>

MonthTable buildMonthTable(const Calendar& calendar, int month, int year) {
  MonthTable table;
  table.month = month;
  table.year = year;
  const int columns = std::min(calendar.weekdayCount(), kMonthTableColumns);
  // Without columns the table keeps its month and year but has no days.
  if (columns <= 0) return table;
  // Starting at the weekday of the 1st leaves the cells before it empty. January 2000 begins on a
  // Saturday, so with seven columns the 1st is in column 5, the 3rd opens row 1 and the 31st
  // stands alone in row 5.
  int column = Calendar::weekdayOf(1, month, year);
  int row = 0;
  for (int day = 1; day <= Calendar::daysInMonth(month, year) && row < kGridRows; ++day) {
    if (column < columns) table.cells[row][column] = static_cast<std::uint8_t>(day);
    if (column + 1 < columns) {
      ++column;
    } else {
      ++row;
      column = 0;
    }
  }
  return table;
}

std::string monthTitle(const Calendar& calendar, int month, int year) {
  char buffer[32];
  // The width of 5 also supplies the blank between the month name and a four-digit year.
  std::snprintf(buffer, sizeof buffer, "%5d", year);
  return " " + calendar.monthName(month) + buffer + " ";
}

std::vector<std::string> weekdayHeads(const Calendar& calendar) {
  std::vector<std::string> heads;
  for (int weekday = 0; weekday < calendar.weekdayCount(); ++weekday) {
    // Names are in a single-byte code page, so two bytes are two characters; an empty name becomes
    // two blanks.
    std::string head = calendar.weekdayName(weekday).substr(0, 2);
    while (head.size() < 2) head.insert(head.begin(), ' ');
    heads.push_back(head);
  }
  return heads;
}

std::vector<std::string> holidayLines(const Calendar& calendar, int month, int year) {
  std::vector<std::string> lines;
  const int first = Calendar::dayOfYear(1, month, year);
  for (int day = 1; day <= Calendar::daysInMonth(month, year); ++day) {
    // A day with several holidays gives one line for each, in the order of the holiday list.
    for (std::int16_t index : calendar.holidaysOfDay(first + day - 1, year)) {
      if (index < 0) break;
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "%2d.%2d.: ", day, month);
      lines.push_back(prefix + calendar.holidays()[index].name);
    }
  }
  return lines;
}
