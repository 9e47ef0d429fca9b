// The six lines of the calendar information window for the calendar's
// current date: weekday, date and holiday; full and new moons of the month;
// day and working days of month and year; week, leap year, indiction and
// golden number; Julian day and year.
#pragma once

#include <array>
#include <string>

#include "calendar/calendar.h"

constexpr int kInfoLineCount = 6;

// Texts in Windows-1252, e.g. for 1 January 2000:
//   "Samstag,  1. 1. 2000 (Neujahr)"
//   " VM: 21. 1. 2000, 05:02"
//   " NM:  6. 1. 2000, 17:31"
//   "   1. Tag d.J.,   0. Wt.d.M.,    0. Wt.d.J."
//   " 52. Woche  Schaltjahr  I:  7  GZ: 6"
//   " Jul. Tag: 2451545   Jul. Jahr: 6712"
std::array<std::string, kInfoLineCount> calendarInfoLines(const Calendar& calendar);
