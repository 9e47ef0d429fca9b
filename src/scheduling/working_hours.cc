/*
 * Picks the start or the end of work for a day. Both functions sort the day through kindOf first,
 * so they agree on which pair applies.
 */
#include "scheduling/working_hours.h"

namespace {

enum class DayKind { free, saturday, workday };

DayKind kindOf(const Calendar& calendar, DayNumber day) {
  // This test comes first, so a Saturday that is also a free day gets the free-day hours.
  if (calendar.isFreeDayNumber(day)) return DayKind::free;
  if (Calendar::weekdayOfDayNumber(day) == calendar.weekendDay(0)) return DayKind::saturday;
  return DayKind::workday;
}

}  // namespace

std::int16_t workStartOf(const Calendar& calendar, const WorkingHours& hours, DayNumber day) {
  switch (kindOf(calendar, day)) {
    case DayKind::free: return hours.freeDayStart;
    case DayKind::saturday: return hours.saturdayStart;
    case DayKind::workday: break;
  }
  return hours.workdayStart;
}

std::int16_t workEndOf(const Calendar& calendar, const WorkingHours& hours, DayNumber day) {
  switch (kindOf(calendar, day)) {
    case DayKind::free: return hours.freeDayEnd;
    case DayKind::saturday: return hours.saturdayEnd;
    case DayKind::workday: break;
  }
  return hours.workdayEnd;
}
