// Which working hours bound a day: the free-day pair on a free day, the
// Saturday pair on the calendar's first weekend day (the one entered as
// "Samstag", active or not), the workday pair otherwise.
#pragma once

#include <cstdint>

#include "calendar/calendar.h"
#include "settings/settings.h"

std::int16_t workStartOf(const Calendar& calendar, const WorkingHours& hours, DayNumber day);
std::int16_t workEndOf(const Calendar& calendar, const WorkingHours& hours, DayNumber day);
