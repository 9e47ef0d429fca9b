// Access to the holiday rule inside a kind-10 resubmission rule.
#include "recurrence/recurrence_kind.h"

HolidayRule holidayRuleOf(const RecurrenceRule& rule) {
  return holidayRuleFromBytes(rule.parameters);
}

void setHolidayRule(RecurrenceRule& rule, const HolidayRule& holiday, std::int16_t dayOffset) {
  HolidayRule stored = holiday;
  stored.firstYear = dayOffset;
  holidayRuleToBytes(stored, rule.parameters);
}

std::int16_t dayOffsetOf(const RecurrenceRule& rule) { return holidayRuleOf(rule).firstYear; }
