// Stepping a resubmission rule from one occurrence to the next.
//
// Each kind computes a raw candidate; the free-day handling of the rule is
// applied to it, and a candidate that is not after the start is tried once
// more from a later start (kinds 3, 5, 6, 7, 9). The `Skip` mode then keeps
// stepping while the result is a free day: that is a loop over strictly
// growing days, never a recursion, so it ends at the end of the range.
#include "recurrence/next_occurrence.h"

#include <algorithm>
#include <cstdlib>

#include "recurrence/recurrence_kind.h"

namespace {

bool isWeekday(int value) { return value >= 0 && value < kWeekdayCount; }

// One month forward. Month stepping is fixed to twelve months: a hand-made
// definition with another month count must not change the arithmetic.
bool advanceMonth(int& month, int& year) {
  if (month < kMonthCount) {
    ++month;
    return true;
  }
  int next = year;
  if (!Calendar::addYears(1, next)) return false;
  year = next;
  month = 1;
  return true;
}

bool advanceMonths(int n, int& month, int& year) {
  for (int i = 0; i < n; ++i) {
    if (!advanceMonth(month, year)) return false;
  }
  return true;
}

class Stepper {
 public:
  Stepper(const RecurrenceRule& rule, const Calendar* calendar)
      : rule_(rule), calendar_(calendar), mode_(rule.holidayMode) {}

  // The occurrence after `start` before the `Skip` handling: a day of the
  // range after `start`, or 0.
  DayNumber next(DayNumber start) {
    const DayNumber result = branch(start, false);
    return Calendar::isInRange(result) && result > start ? result : 0;
  }

  bool isFree(DayNumber value) const {
    return calendar_ != nullptr && calendar_->isFreeDayNumber(value);
  }

 private:
  int p(int n) const { return rule_.param(n); }

  // Moves a day that falls on a free day to the nearest working day in the
  // direction of the rule's mode. `giveUpAtOrBelow` ends a backward walk
  // early where the caller would reject the result anyway.
  DayNumber shiftOffFreeDays(DayNumber day, DayNumber giveUpAtOrBelow = 0) const {
    if (mode_ == kModeExact || mode_ == kModeSkip || calendar_ == nullptr) return day;
    while (Calendar::isInRange(day + mode_) && isFree(day)) {
      day += mode_;
      if (mode_ < 0 && day <= giveUpAtOrBelow) break;
    }
    return day;
  }

  // The raw result of the rule's kind; may be 0 or lie outside the range.
  DayNumber branch(DayNumber start, bool nested) {
    if (!Calendar::isInRange(start)) return 0;
    int d = 0, m = 0, y = 0;
    Calendar::dateOf(start, d, m, y);
    switch (static_cast<RecurrenceKind>(rule_.kind)) {
      case RecurrenceKind::Days: return days(start);
      case RecurrenceKind::WorkingDays: return workingDays(start);
      case RecurrenceKind::MonthDay: return monthDay(start, d, m, y, nested);
      case RecurrenceKind::MonthWorkingDay: return monthWorkingDay(m, y);
      case RecurrenceKind::MonthWeek: return monthWeek(start, d, m, y, nested);
      case RecurrenceKind::MonthWeekday: return monthWeekday(start, d, m, y, nested);
      case RecurrenceKind::Year: return yearly(start, d, m, y, nested);
      case RecurrenceKind::Week: return weekly(start);
      case RecurrenceKind::DayOnWeekday: return dayOnWeekday(start, m, y, nested);
      case RecurrenceKind::HolidayRelative: return holidayRelative(start, y);
      default: return 0;
    }
  }

  // The second try of kinds 3, 5, 6 and 9: from S's day in the next month.
  // The day is carried over unchanged (31 January gives 3 March).
  DayNumber retryFromNextMonth(int d, int m, int y) {
    if (!advanceMonth(m, y)) return 0;
    return branch(Calendar::dayNumberOf(d, m, y), true);
  }

  DayNumber days(DayNumber start) const {
    const int n = p(1);
    if (n < 1) return 0;
    // With `WorkdayBefore` a candidate may fall back onto the start or
    // before it; the count then goes on with the next candidate. A walk
    // back by single days that reaches the previous candidate would only
    // repeat that candidate's failed walk, so it stops there: without this
    // a long run of free days would cost the square of its length.
    DayNumber giveUpAt = start;
    for (DayNumber candidate = start + n; candidate <= kLastDayNumber; candidate += n) {
      const DayNumber result = shiftOffFreeDays(candidate, giveUpAt);
      if (result > giveUpAt) return result;
      if (mode_ == kModeWorkdayBefore) giveUpAt = candidate;
    }
    return 0;
  }

  DayNumber workingDays(DayNumber start) const {
    const int n = p(1);
    if (n < 1) return 0;
    DayNumber day = start;
    for (int tally = 0; tally < n;) {
      if (++day > kLastDayNumber) return 0;
      if (!isFree(day)) ++tally;
    }
    return shiftOffFreeDays(day);
  }

  // The |k|-th last day of a month; the 1st when the month is shorter.
  static int dayFromEnd(int k, int month, int year) {
    return std::max(1, Calendar::daysInMonth(month, year) - (k - 1));
  }

  DayNumber monthDay(DayNumber start, int d, int m, int y, bool nested) {
    const int n = p(1);
    const int day = p(2);
    if (n < 1 || day == 0) return 0;
    int month = m, year = y, result = 0;
    if (day > 0) {
      if (!advanceMonths(n, month, year)) return 0;
      result = std::min(day, Calendar::daysInMonth(month, year));
    } else {
      const int k = -day;
      // A day still to come in the start month makes it the interval's first.
      const int months = dayFromEnd(k, month, year) > d ? n - 1 : n;
      if (!advanceMonths(months, month, year)) return 0;
      result = dayFromEnd(k, month, year);
    }
    const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(result, month, year));
    if (r <= start && !nested) return retryFromNextMonth(d, m, y);
    return r;
  }

  DayNumber monthWorkingDay(int m, int y) const {
    const int n = p(1);
    const int k = p(2);
    if (n < 1 || k == 0) return 0;
    int month = m, year = y;
    // At the end of the range the month stays where it got to.
    for (int i = 0; i < n && advanceMonth(month, year); ++i) {
    }
    const DayNumber first = Calendar::dayNumberOf(1, month, year);
    const DayNumber last = Calendar::dayNumberOf(Calendar::daysInMonth(month, year), month, year);
    DayNumber day = 0;
    if (k > 0) {
      day = first - 1;
      for (int tally = 0; tally < k;) {
        if (++day > last) break;
        if (!isFree(day)) ++tally;
      }
      if (day > last) {
        // Fewer than k working days: the month's last working day.
        day = last;
        while (isFree(day)) --day;
      }
    } else {
      day = last + 1;
      for (int tally = 0; tally > k;) {
        if (--day < first) break;
        if (!isFree(day)) --tally;
      }
      if (day < first) {
        day = first;
        while (isFree(day)) ++day;
      }
    }
    return day;
  }

  DayNumber monthWeek(DayNumber start, int d, int m, int y, bool nested) {
    const int n = p(1);
    const int week = p(2);
    const int weekday = p(3);
    if (n < 1 || week == 0 || !isWeekday(weekday)) return 0;
    int month = m, year = y;
    if (!advanceMonths(n, month, year)) return 0;
    const int length = Calendar::daysInMonth(month, year);
    // Weeks begin on Monday whatever the calendar's weekend is.
    int day = 0;
    if (week > 0) {
      day = 1;
      while (Calendar::weekdayOf(day, month, year) != 0) ++day;
      for (int i = 1; i < week; ++i) {
        day += 7;
        if (day > length) day -= 7;
      }
    } else {
      // Week -1 is the month's last complete week, mirroring week 1, the
      // first week that begins on a Monday of the month.
      day = length;
      while (Calendar::weekdayOf(day, month, year) != 0) --day;
      if (day + 6 > length) day -= 7;
      for (int i = 1; i < -week; ++i) day -= 7;
      while (day < 1) day += 7;
    }
    // The weekday may lie past the month's end, in the month after.
    while (Calendar::weekdayOf(day, month, year) != weekday) ++day;
    const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(day, month, year));
    if (r <= start && !nested) return retryFromNextMonth(d, m, y);
    return r;
  }

  DayNumber monthWeekday(DayNumber start, int d, int m, int y, bool nested) {
    const int n = p(1);
    const int ordinal = p(2);
    const int weekday = p(3);
    if (n < 1 || ordinal == 0 || !isWeekday(weekday)) return 0;
    int month = m, year = y;
    if (!advanceMonths(n, month, year)) return 0;
    const int length = Calendar::daysInMonth(month, year);
    int day = 0;
    if (ordinal > 0) {
      day = 1;
      while (Calendar::weekdayOf(day, month, year) != weekday) ++day;
      for (int i = 1; i < ordinal; ++i) {
        day += 7;
        if (day > length) day -= 7;
      }
    } else {
      day = length;
      while (Calendar::weekdayOf(day, month, year) != weekday) --day;
      for (int i = 1; i < -ordinal; ++i) {
        day -= 7;
        if (day < 1) day += 7;
      }
    }
    const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(day, month, year));
    if (r <= start && !nested) return retryFromNextMonth(d, m, y);
    return r;
  }

  DayNumber yearly(DayNumber start, int d, int m, int y, bool nested) {
    const int day = p(1);
    const int month = p(2);
    const int n = p(3);
    if (day < 1 || day > 31 || month < 1 || month > kMonthCount || n < 1) return 0;
    int year = y;
    const bool stillToCome = m < month || (m == month && d < day);
    if (!stillToCome && !Calendar::addYears(1, year)) return 0;
    // The day is cut to the month in the first year reached only; a
    // 29 February carried into a later common year is 1 March there.
    int result = std::min(day, Calendar::daysInMonth(month, year));
    for (int i = 1; i < n; ++i) {
      if (!Calendar::addYears(1, year)) return 0;
    }
    const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(result, month, year));
    if (r <= start && !nested) {
      int following = y;
      if (!Calendar::addYears(1, following)) return 0;
      return branch(Calendar::dayNumberOf(d, m, following), true);
    }
    return r;
  }

  DayNumber weekly(DayNumber start) const {
    const int n = p(1);
    const int weekday = p(2);
    if (n < 1 || !isWeekday(weekday)) return 0;
    DayNumber day = start;
    while (Calendar::weekdayOfDayNumber(day) != weekday) ++day;
    return shiftOffFreeDays(day + n * kWeekdayCount);
  }

  DayNumber dayOnWeekday(DayNumber start, int m, int y, bool nested) {
    const int day = p(1);
    const int weekday = p(2);
    if (day < 1 || day > 31 || !isWeekday(weekday)) return 0;
    int month = m, year = y;
    do {
      if (!advanceMonth(month, year)) return 0;
    } while (day > Calendar::daysInMonth(month, year) ||
             Calendar::weekdayOf(day, month, year) != weekday);
    const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(day, month, year));
    if (r <= start && !nested) return retryFromNextMonth(day, month, year);
    return r;
  }

  DayNumber holidayRelative(DayNumber start, int y) const {
    HolidayRule holiday = holidayRuleOf(rule_);
    const int offset = holiday.firstYear;
    holiday.firstYear = 0;
    holiday.lastYear = 0;
    // The year before counts too: a holiday late in that year with a
    // positive offset can fall after the start.
    int year = y;
    if (Calendar::isValidYear(year - 1)) --year;
    for (;;) {
      const int n = Calendar::holidayDayOfYear(holiday, year);
      if (n != 0) {
        int d = 0, m = 0;
        Calendar::dateOfDayOfYear(n, year, d, m);
        const DayNumber r = shiftOffFreeDays(Calendar::dayNumberOf(d, m, year) + offset);
        if (r > start) return r;
      }
      if (!Calendar::addYears(1, year)) return 0;
    }
  }

  const RecurrenceRule& rule_;
  const Calendar* calendar_;
  const int mode_;
};

}  // namespace

DayNumber nextOccurrence(DayNumber start, const RecurrenceRule& rule, const Calendar* calendar) {
  Stepper stepper(rule, calendar);
  DayNumber result = stepper.next(start);
  if (rule.holidayMode == kModeSkip) {
    // Each step lies after the one before, so this ends within the range.
    while (result != 0 && stepper.isFree(result)) result = stepper.next(result);
  }
  return result;
}
