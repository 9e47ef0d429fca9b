// What the month grid shows: the day table of a month, its title and column
// heads, and the lines of the month's holiday list. The grid window only
// draws these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar.h"

constexpr int kMonthTableColumns = 10;

// cells[row][column], both 0-based; 0 is an empty cell, else the day of the
// month. Columns run Monday to Sunday; the first day sits in the column of
// its weekday in row 0.
struct MonthTable {
  std::array<std::array<std::uint8_t, kMonthTableColumns>, kGridRows> cells{};
  int month = 0;
  int year = 0;
};

MonthTable buildMonthTable(const Calendar& calendar, int month, int year);

// " " + month name + the year right-aligned in 5 + " ".
std::string monthTitle(const Calendar& calendar, int month, int year);

// For each weekday the first two characters of its name, padded on the left
// with a blank when shorter.
std::vector<std::string> weekdayHeads(const Calendar& calendar);

// One line per holiday recorded on a day of the month (shown-only ones
// too), in day order: " 6. 1.: Heilige Drei Könige".
std::vector<std::string> holidayLines(const Calendar& calendar, int month, int year);
