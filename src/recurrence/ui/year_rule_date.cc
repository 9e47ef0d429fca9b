// Placing a yearly rule's day and month in a year.
#include "recurrence/ui/year_rule_date.h"

#include "recurrence/recurrence_kind.h"

namespace {

// 29 February comes back within eight years (1896 -> 1904, 2096 -> 2104).
constexpr int kYearsToTry = 8;

// The month must already be 1 to 12 and the day at least 1; yearRuleDate checks both first.
bool hasDate(int day, int month, int year) {
  return Calendar::isValidYear(year) && day <= Calendar::daysInMonth(month, year);
}

}  // namespace

DayNumber yearRuleDate(const RecurrenceRule& rule, const Calendar& calendar) {
  const DayNumber current = calendar.currentDate();
  if (rule.kind != static_cast<std::uint8_t>(RecurrenceKind::Year)) return current;
  const int day = rule.param(1);
  const int month = rule.param(2);
  if (month < 1 || month > kMonthCount || day < 1 || day > 31) return current;
  const int year = Calendar::dateOf(current).year;
  // Step 0 tries the current year itself. For 29 February in 2097 the search ends at step 7, in
  // 2104.
  for (int step = 0; step <= kYearsToTry; ++step)
    if (hasDate(day, month, year + step)) return Calendar::dayNumberOf(day, month, year + step);
  // Reached when no later year fits, as near the end of the valid years; 30 February fails here
  // too.
  for (int step = 1; step <= kYearsToTry; ++step)
    if (hasDate(day, month, year - step)) return Calendar::dayNumberOf(day, month, year - step);
  return current;
}
