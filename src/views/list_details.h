// The two lines of details that the list window paints above its list for
// the current line:
//   "Wiedervorlage: " + the description of the rule
//   "Dauer:   60 Minuten      Montag (Ostermontag)"
// The second line has the duration only for an appointment with a start
// time, the weekday only for a date in the calendar's range, and the holiday
// only for a free day with a named day-off holiday.
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "store/appointment_record.h"

// Holiday names are cut to this many characters.
constexpr std::size_t kDetailsHolidayLength = 40;

// Line 1, given the one-line description of the appointment's rule.
std::string detailsFirstLine(const std::string& ruleDescription);
// Line 2.
std::string detailsSecondLine(const Calendar& calendar, const AppointmentRecord& record);
