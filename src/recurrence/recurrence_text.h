// The one-line German description of a resubmission rule, as the
// edit-appointment dialog and the list window's details show it.
//
// The line is put together from fixed pieces. Where two pieces meet without
// a blank ("am 1.letzten ") or with two ("Tage nach  (49 Tage"), the spacing
// is part of the line users know and is kept exactly.
#pragma once

#include <cstddef>
#include <string>

#include "calendar/calendar.h"
#include "store/recurrence_rule.h"

constexpr std::size_t kMaxRecurrenceTextLength = 255;

// The description in Windows-1252, at most kMaxRecurrenceTextLength
// characters. `calendar` supplies weekday names, holiday names and the year
// in which day-of-year dates are shown; without one (or without its name
// lists) numbers stand in for the names. Nothing fails.
std::string recurrenceText(const RecurrenceRule& rule, const Calendar* calendar);
