// What a list window shows: the choice of the selection dialog (whose
// appointments, which period around which day) and the day range that
// choice stands for.
//
// The period rules are pure: they read the calendar's weekend and month
// lengths and never show anything; a period that would reach outside
// 1 January 1582 .. 31 December 2399 is reported as invalid and the caller
// shows `showInvalidPeriod`.
#pragma once

#include <cstdint>

#include "calendar/calendar.h"
#include "store/appointment_list.h"  // the list kinds kListOneDepartment, kListOneArea, kListAll

enum ListPeriod : std::uint8_t { kPeriodDay = 0, kPeriodWeek = 1, kPeriodMonth = 2, kPeriodAll = 3 };

// The day range of "all": every day number there is.
constexpr DayNumber kAllFirstDay = 0;
constexpr DayNumber kAllLastDay = 2147483647;

struct ListSelection {
  std::uint8_t kind = kListAll;  // 0 one department, 1 one area, 2 all
  std::int16_t id = 0;           // department (kind 0) or area (kind 1); 0 for all
  std::uint8_t period = kPeriodAll;  // ListPeriod
  DayNumber date = 0;            // the day that fixes the period; 0 = today
};

struct DayRange {
  DayNumber first = 0;
  DayNumber last = 0;
};

// The days of `period` around `date`. A date outside the calendar's range
// (0 included) stands for `today`. A week ends on the definition's second
// weekend day and has weekdayCount days. False when the range would leave
// the calendar's range; `*range` is then unchanged. A period value above 3
// counts as "all".
bool listPeriodRange(const Calendar& calendar, int period, DayNumber date, DayNumber today,
                     DayRange* range);

// The period before (`forward` false) or after the one in `current`, with
// the same rules; "all" gives "all" again.
bool steppedPeriodRange(const Calendar& calendar, int period, const DayRange& current,
                        bool forward, DayNumber today, DayRange* range);

// "Kalendarium für gewählten Zeitraum ungültig!" under "Achtung!".
void showInvalidPeriod();
