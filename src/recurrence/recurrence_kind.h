// The vocabulary of resubmission rules: the ten kinds, the four ways of
// treating an occurrence that falls on a free day, and access to the
// holiday rule that kind 10 keeps in the rule's parameter bytes.
//
// The rule itself is the 17-byte block of store/recurrence_rule.h. For
// kinds 1..9 the parameters are param(1..3); for kind 10 the 11 parameter
// bytes are a HolidayRule (calendar/holiday_rule.h) whose first-year field
// carries the day offset from the holiday instead:
//   parameter byte  meaning for kind 10
//   0               day-off flag of the holiday (not used by the stepping)
//   1..2            dayOffset, signed days from the holiday (-99..99)
//   3..4            last year of the holiday (ignored)
//   5               rule letter
//   6..7            rule parameter
//   8..9            reserved
//   10              weekday
#pragma once

#include <cstdint>

#include "calendar/holiday_rule.h"
#include "store/recurrence_rule.h"

enum class RecurrenceKind : std::uint8_t {
  None = 0,
  Days = 1,             // every n-th day
  WorkingDays = 2,      // every n-th working day
  MonthDay = 3,         // every n-th month on day d (negative: from the end)
  MonthWorkingDay = 4,  // every n-th month on the k-th working day
  MonthWeek = 5,        // every n-th month on a weekday of week w
  MonthWeekday = 6,     // every n-th month on the k-th given weekday
  Year = 7,             // every n-th year on a day and month
  Week = 8,             // every n-th week on a weekday
  DayOnWeekday = 9,     // the next month whose day d falls on a weekday
  HolidayRelative = 10  // a number of days from a holiday, every year
};

// Values of RecurrenceRule::holidayMode.
constexpr std::int16_t kModeExact = 0;
constexpr std::int16_t kModeWorkdayBefore = -1;
constexpr std::int16_t kModeWorkdayAfter = 1;
constexpr std::int16_t kModeSkip = 2;

constexpr std::int16_t kCountUnlimited = -1;

// The holiday rule of a kind-10 rule, exactly as stored (the first-year
// field still holds the day offset).
HolidayRule holidayRuleOf(const RecurrenceRule& rule);
// Stores `holiday` into the parameter bytes and `dayOffset` over its
// first-year field.
void setHolidayRule(RecurrenceRule& rule, const HolidayRule& holiday, std::int16_t dayOffset);
std::int16_t dayOffsetOf(const RecurrenceRule& rule);
