// The one text form of dates ("dd.mm.yyyy" with blanks instead of leading
// zeros: " 1. 1. 2000", "24.12. 1999") and the parser of the dates users
// type ("24.12.1999", "24/12/99", "24.12", "24. Dezember 1999", "24. dez").
//
// The parser works on the calendar's current date: it supplies the default
// year, and a successful parse sets it. Every refusal shows "Datum
// ungültig!" and leaves the current date as it was.
#pragma once

#include <string>

#include "calendar/calendar.h"

// Day and month right-aligned in 2, the year in 5: " 1. 1. 2000".
std::string dateTextOf(int day, int month, int year);
std::string dateText(DayNumber value);
std::string currentDateText(const Calendar& calendar);

// Reads at most the first 40 characters of `text` (Windows-1252). On
// success sets the calendar's current date and returns true.
bool parseDateText(Calendar& calendar, const std::string& text);

// Like parseDateText, but the current date is kept; the date read goes to
// `value`. Shows the same message on failure.
bool readDateText(Calendar& calendar, const std::string& text, DayNumber* value);

// The day-and-month text (" 3.10.") of day `n` of a common year.
std::string dayOfYearText(const Calendar& calendar, int n);
// The day of a common year (1..365) that a day-and-month text names, or 0
// (after "Datum ungültig!" when the text reached the date parser).
int parseDayMonthText(Calendar& calendar, const std::string& text);
