// Period rules of the list window.
#include "views/list_selection.h"

#include "common/codepage.h"
#include "common/prompts.h"
#include "common/string_table.h"

bool listPeriodRange(const Calendar& calendar, int period, DayNumber date, DayNumber today,
                     DayRange* range) {
  if (period != kPeriodDay && period != kPeriodWeek && period != kPeriodMonth) {
    *range = DayRange{kAllFirstDay, kAllLastDay};
    return true;
  }
  if (!Calendar::isInRange(date)) date = today;
  // Computed in 64 bits: `today` comes from the system clock and the week
  // length from the definition file, neither of which is trusted here.
  std::int64_t first = date;
  std::int64_t last = date;
  if (period == kPeriodWeek) {
    int length = calendar.weekdayCount() > 0 ? calendar.weekdayCount() : kWeekdayCount;
    int endDay = calendar.weekendDay(1);
    if (endDay < 0 || endDay > 6) endDay = kSunday;
    int back = (Calendar::weekdayOfDayNumber(date) - endDay + 7) % 7;
    if (back == 0) {
      first = last - (length - 1);
    } else {
      std::int64_t previousEnd = static_cast<std::int64_t>(date) - back;
      first = previousEnd + 1;
      last = previousEnd + length;
    }
  } else if (period == kPeriodMonth) {
    if (!Calendar::isInRange(date)) return false;
    Date d = Calendar::dateOf(date);
    first = Calendar::dayNumberOf(1, d.month, d.year);
    last = Calendar::dayNumberOf(Calendar::daysInMonth(d.month, d.year), d.month, d.year);
  }
  if (first < kFirstDayNumber || first > kLastDayNumber || last < kFirstDayNumber ||
      last > kLastDayNumber)
    return false;
  *range = DayRange{static_cast<DayNumber>(first), static_cast<DayNumber>(last)};
  return true;
}

bool steppedPeriodRange(const Calendar& calendar, int period, const DayRange& current,
                        bool forward, DayNumber today, DayRange* range) {
  if (period != kPeriodDay && period != kPeriodWeek && period != kPeriodMonth)
    return listPeriodRange(calendar, period, 0, today, range);
  // One day beyond the current range; the range of "all" ends at the
  // largest day number, so the step is taken in 64 bits and a day that
  // lands outside becomes today.
  std::int64_t next = forward ? static_cast<std::int64_t>(current.last) + 1
                              : static_cast<std::int64_t>(current.first) - 1;
  DayNumber date = (next < kFirstDayNumber || next > kLastDayNumber)
                       ? 0
                       : static_cast<DayNumber>(next);
  return listPeriodRange(calendar, period, date, today, range);
}

void showInvalidPeriod() {
  prompts().messageBox(utf8ToAnsi("Kalendarium für gewählten Zeitraum ungültig!"),
                       stringText(40), MessageIcon::stop, MessageButtons::ok);
}
