// Holiday rules, the per-year holiday table and the free-day tests.
#include "calendar/calendar.h"

#include <algorithm>

namespace {

// The epact of golden number 1 in the century of `year`.
int centuryEpact(int year) {
  // The value drops by one at a century year without a leap day. 1800 and 2100 have no step
  // because the lunar correction falls there and cancels the drop.
  if (year <= 1699) return 1;
  if (year <= 1899) return 0;
  if (year <= 2199) return 29;
  if (year <= 2299) return 28;
  if (year <= 2399) return 27;
  return 28;
}

}  // namespace

// Works in three steps: the tabular full moon from golden number and epact, two calendar
// exceptions, then the next Sunday. For 2000 the golden number is 6, the epact (29 + 55) % 30 = 24
// and the position 30, so 19 April, moved to 18 April; the Sunday after it is 23 April.
int Calendar::easterSunday(int year) {
  const int golden = goldenNumber(year);
  const int epact = (centuryEpact(year) + 11 * (golden - 1)) % 30;
  // The thirty paschal full moon positions run from 21 March (epact 23) to
  // 19 April (epact 24); each epact has exactly one position.
  const int position = epact <= 23 ? 24 - epact : 54 - epact;
  int day, month;
  if (position <= 11) {
    day = 20 + position;
    month = 3;
  } else {
    day = position - 11;
    month = 4;
  }
  // A full moon on Sunday 19 April would put Easter on 26 April, one day past its latest date. The
  // else keeps a moon just moved to the 18th from moving again.
  if (month == 4 && day == 19) {
    day = 18;
  } else if (month == 4 && day == 18 && golden > 11) {
    day = 17;
  }
  // The search starts the day after the full moon, so a moon falling on a Sunday gives the Sunday
  // a week later.
  DayNumber value = dayNumberOf(day, month, year) + 1;
  value += (kSunday - weekdayOfDayNumber(value) + 7) % 7;
  return dayOfYear(dateOf(value).day, dateOf(value).month, year);
}

// The first Sunday on or after 27 November, so the result lies between 27 November and 3 December.
int Calendar::firstAdvent(int year) {
  DayNumber value = dayNumberOf(27, 11, year);
  value += (kSunday - weekdayOfDayNumber(value) + 7) % 7;
  const Date date = dateOf(value);
  return dayOfYear(date.day, date.month, date.year);
}

// Returns 0 when the rule gives no day in this year. Easter and Advent distances are not checked
// here and may leave the year; rebuildHolidayTable drops what is out of range.
int Calendar::holidayDayOfYear(const HolidayRule& rule, int year) {
  if (rule.firstYear != 0 && year < rule.firstYear) return 0;
  if (rule.lastYear != 0 && year > rule.lastYear) return 0;
  const bool leap = isLeapYear(year);
  switch (rule.letter) {
    case kRuleAdvent: return firstAdvent(year) + rule.parameter;
    case kRuleEaster: return easterSunday(year) + rule.parameter;
    // Day 59 is 28 February, so later days move by one in leap years: 24 December is stored as 358
    // and becomes 359.
    case kRuleDate: return rule.parameter + (leap && rule.parameter > 59 ? 1 : 0);
    case kRuleLeapDay: return leap ? 60 : 0;
    case kRuleWeekday: {
      if (rule.weekday >= kWeekdayCount) return 0;
      const int start = rule.parameter + (leap && rule.parameter > 59 ? 1 : 0);
      if (start < 1 || start > daysInYear(year)) return 0;
      int day, month;
      dateOfDayOfYear(start, year, day, month);
      DayNumber value = dayNumberOf(day, month, year);
      // Adding 7 keeps the remainder from going negative. For Wednesday (2) from 16 November 2000,
      // a Thursday (3), it gives 6 days, hence 22 November.
      value += (rule.weekday - weekdayOfDayNumber(value) + 7) % 7;
      // The search cannot run past the end of the supported range.
      if (value > kLastDayNumber) return 0;
      const Date found = dateOf(value);
      // A search starting in the last days of December can end in January; that day belongs to
      // another year's table.
      if (found.year != year) return 0;
      return dayOfYear(found.day, found.month, found.year);
    }
    default: return 0;
  }
}

void Calendar::rebuildHolidayTable(int year) const {
  HolidayIndices empty;
  empty.fill(-1);
  table_.fill(empty);
  // The cap keeps each list index within the 16-bit slots.
  const int count = static_cast<int>(std::min<std::size_t>(holidays_.size(), 32767));
  for (int i = 0; i < count; ++i) {
    const int d = holidayDayOfYear(holidays_[i].rule, year);
    if (d < 1 || d > kHolidayTableDays) continue;
    // Takes the first empty slot, so a day's holidays stand in list order with -1 after the last;
    // once the slots are full, further holidays of that day are left out.
    for (auto& slot : table_[d]) {
      if (slot == -1) {
        slot = static_cast<std::int16_t>(i);
        break;
      }
    }
  }
  tableYear_ = year;
}

HolidayIndices Calendar::holidaysOfDay(int n, int year) const {
  HolidayIndices none;
  none.fill(-1);
  if (!hasHolidayList_ || n < 1 || n > kHolidayTableDays) return none;
  // The table holds one year at a time, so queries that alternate between years rebuild it at each
  // change.
  if (tableYear_ != year || year == 0) rebuildHolidayTable(year);
  return table_[n];
}

bool Calendar::isPlainFreeDay(int n, int day, int month, int year) const {
  const int weekday = weekdayOf(day, month, year);
  if ((weekday == weekendDay(0) && isWeekendActive(0)) ||
      (weekday == weekendDay(1) && isWeekendActive(1)))
    return true;
  for (std::int16_t index : holidaysOfDay(n, year)) {
    if (index < 0) break;
    // Holidays that are only shown do not make the day free.
    if (holidays_[index].rule.isDayOff()) return true;
  }
  return false;
}

bool Calendar::isFreeDay(int n, int day, int month, int year) const {
  return isPlainFreeDay(n, day, month, year);
}

bool Calendar::isFreeDayNumber(DayNumber value) const {
  if (!isInRange(value)) return false;
  const Date date = dateOf(value);
  return isFreeDay(dayOfYear(date.day, date.month, date.year), date.day, date.month, date.year);
}

// Empty for a free weekend without a day-off holiday and for a substitute day, which has no entry
// of its own.
std::string Calendar::holidayNameOf(DayNumber value) const {
  if (!isFreeDayNumber(value)) return std::string();
  const Date date = dateOf(value);
  for (std::int16_t index : holidaysOfDay(dayOfYear(date.day, date.month, date.year), date.year)) {
    if (index < 0) break;
    if (holidays_[index].rule.isDayOff()) return holidays_[index].name;
  }
  return std::string();
}

int Calendar::workingDayOfMonth(int day, int month, int year) const {
  if (day < 1) return 0;
  const int last = std::min(day, daysInMonth(month, year));
  const int first = dayOfYear(1, month, year);
  int count = 0;
  bool free = true;
  for (int i = 1; i <= last; ++i) {
    free = isFreeDay(first + i - 1, i, month, year);
    if (!free) ++count;
  }
  // A free day has no number of its own, whatever was counted before it.
  return free ? 0 : count;
}

// Unlike workingDayOfMonth, a free day returns the count reached before it. workingDaysBetween
// subtracts these counts and relies on that.
int Calendar::workingDayOfYear(int day, int month, int year) const {
  int count = 0;
  for (int m = 1; m <= month && m <= kMonthCount; ++m) {
    const int first = dayOfYear(1, m, year);
    const int last = m == month ? std::min(day, daysInMonth(m, year)) : daysInMonth(m, year);
    for (int i = 1; i <= last; ++i)
      if (!isFreeDay(first + i - 1, i, m, year)) ++count;
  }
  return count;
}

SubstituteDayCalendar::SubstituteDayCalendar() { setKind(kKindSubstitute); }

// Walks back through the unbroken run of plain free days before this one and looks for a day-off
// holiday on an active weekend day. With 25 and 26 December on Saturday and Sunday, Monday becomes
// free; Tuesday does not, because Monday is no plain free day and ends the walk.
bool SubstituteDayCalendar::isFreeDay(int n, int day, int month, int year) const {
  if (isPlainFreeDay(n, day, month, year)) return true;
  bool found = false;
  for (;;) {
    // previousDay changes the date in place and may enter the previous year, so n has to be
    // computed again.
    if (!previousDay(day, month, year)) return false;
    n = dayOfYear(day, month, year);
    const int weekday = weekdayOf(day, month, year);
    const bool activeWeekend = (weekday == weekendDay(0) && isWeekendActive(0)) ||
                               (weekday == weekendDay(1) && isWeekendActive(1));
    if (activeWeekend) {
      for (std::int16_t index : holidaysOfDay(n, year)) {
        if (index < 0) break;
        if (holidays()[index].rule.isDayOff()) found = true;
      }
    }
    if (!isPlainFreeDay(n, day, month, year)) return found;
  }
}
