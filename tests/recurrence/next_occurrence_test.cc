// Stepping resubmission rules: every kind, the free-day modes, the ends of
// the range and rules that the dialogs would never have let through.
#include "recurrence/next_occurrence.h"

#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "recurrence/recurrence_text.h"

#include "recurrence/recurrence_fixture.h"

namespace {

using namespace recurrence_test;
using K = RecurrenceKind;

// Stepping once from start by the rule must give expected. An expected 0 means that there is no
// further day or that the rule is refused.
struct StepCase {
  const char* name;
  // The meaning of the parameters changes with the kind. The month kinds take the interval first:
  // MonthWeek 1, -1, 2 is every month, last week, Wednesday. Year takes day, month, interval, and
  // DayOnWeekday takes day and weekday without an interval. Weekdays run from 0 for Monday to 6
  // for Sunday.
  RecurrenceRule rule;
  // The start itself is not a candidate: the yearly rule for 24 December, started on 24 December
  // 2024, gives the same day in 2025. Starts outside kFirstDayNumber to kLastDayNumber give 0.
  DayNumber start;
  // MonthDay moves a day that the month lacks: day 31 from 31 March gives 30 April, and day -31 in
  // April gives the first. DayOnWeekday passes over such months instead, so the 31st on a Friday,
  // started on 1 January 2024, comes first on 31 May.
  DayNumber expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest wants these names unique and free of blanks and punctuation, so the name of a new
// case has to be one word not used before.
std::string caseName(const testing::TestParamInfo<StepCase>& info) { return info.param.name; }

class NextOccurrenceCase : public testing::TestWithParam<StepCase> {
 protected:
  std::unique_ptr<Calendar> calendar_ = germanTestCalendar();
};

TEST_P(NextOccurrenceCase, StepsToTheRightDay) {
  // The sign of a week number matters. In February 2024 the first Monday is the 5th, so the Sunday
  // of week 1 is 5 + 6 = 11 February. Week 5 is cut to the last Monday, the 26th. Week -1 is the
  // last week that ends inside the month, so its Wednesday is the 21st, because the week from the
  // 26th runs into March.
  const StepCase& c = GetParam();
  // With WorkdayBefore a shifted day can land on the start or before it, and the step must then go
  // on to the next candidate. From 22 December 2023, Christmas Day moves back over the 24th and
  // 23rd to the start itself, so the answer is 24 December 2024.
  const DayNumber got = nextOccurrence(c.start, c.rule, calendar_.get());
  // The date serves the failure message alone, yet it is worked out for each case, so dateOf also
  // has to cope with 0.
  const Date g = Calendar::dateOf(got);
  EXPECT_EQ(got, c.expected) << "got " << g.day << "." << g.month << "." << g.year;
}

// January 2024 begins on a Monday; Easter Sunday 2024 is 31 March.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NextOccurrenceCase,
    testing::Values(
        // Days: Saturday and Sunday both fall back onto the Friday start.
        StepCase{"DaysWorkdayBeforeSkipsBackOntoStart", rule(K::Days, 1, 0, 0, kModeWorkdayBefore),
                 day(12, 1, 2024), day(15, 1, 2024)},
        StepCase{"DaysWorkdayAfterLeavesSaturday", rule(K::Days, 7, 0, 0, kModeWorkdayAfter),
                 day(6, 1, 2024), day(15, 1, 2024)},
        StepCase{"DaysExactKeepsSaturday", rule(K::Days, 7), day(6, 1, 2024), day(13, 1, 2024)},
        StepCase{"WorkingDaysOverWeekend", rule(K::WorkingDays, 1), day(12, 1, 2024),
                 day(15, 1, 2024)},
        StepCase{"WorkingDaysOverEasterMonday", rule(K::WorkingDays, 2), day(28, 3, 2024),
                 day(2, 4, 2024)},
        // MonthDay, positive days: cut to the month's length.
        StepCase{"MonthDay31InApril", rule(K::MonthDay, 1, 31), day(31, 3, 2024),
                 day(30, 4, 2024)},
        StepCase{"MonthDay31InLeapFebruary", rule(K::MonthDay, 1, 31), day(31, 1, 2024),
                 day(29, 2, 2024)},
        StepCase{"MonthDay31InCommonFebruary", rule(K::MonthDay, 1, 31), day(31, 1, 2023),
                 day(28, 2, 2023)},
        StepCase{"MonthDayPositiveNeverInStartMonth", rule(K::MonthDay, 1, 20), day(15, 1, 2024),
                 day(20, 2, 2024)},
        StepCase{"MonthDayEveryThirdMonth", rule(K::MonthDay, 3, 10), day(10, 1, 2024),
                 day(10, 4, 2024)},
        // MonthDay, negative days: the start month counts when still to come.
        StepCase{"MonthDayLastStillInStartMonth", rule(K::MonthDay, 1, -1), day(15, 1, 2024),
                 day(31, 1, 2024)},
        StepCase{"MonthDayLastFromLastDay", rule(K::MonthDay, 1, -1), day(31, 1, 2024),
                 day(29, 2, 2024)},
        StepCase{"MonthDayMinus31In30DayMonthIsFirst", rule(K::MonthDay, 1, -31),
                 day(15, 3, 2024), day(1, 4, 2024)},
        StepCase{"MonthDayMinus2", rule(K::MonthDay, 1, -2), day(30, 1, 2024), day(28, 2, 2024)},
        // MonthWorkingDay: June 2024 begins on a weekend, 1 April is Easter Monday.
        StepCase{"MonthWorkingDayFirst", rule(K::MonthWorkingDay, 1, 1), day(15, 5, 2024),
                 day(3, 6, 2024)},
        StepCase{"MonthWorkingDayFirstAfterHoliday", rule(K::MonthWorkingDay, 1, 1),
                 day(10, 3, 2024), day(2, 4, 2024)},
        StepCase{"MonthWorkingDay31IsLast", rule(K::MonthWorkingDay, 1, 31), day(15, 5, 2024),
                 day(28, 6, 2024)},
        StepCase{"MonthWorkingDayMinus1IsLast", rule(K::MonthWorkingDay, 1, -1),
                 day(15, 5, 2024), day(28, 6, 2024)},
        StepCase{"MonthWorkingDayMinus31IsFirst", rule(K::MonthWorkingDay, 1, -31),
                 day(15, 5, 2024), day(3, 6, 2024)},
        StepCase{"MonthWorkingDayThird", rule(K::MonthWorkingDay, 2, 3), day(1, 4, 2024),
                 day(5, 6, 2024)},
        // MonthWeek: weeks begin on Monday.
        StepCase{"MonthWeekFirstSunday", rule(K::MonthWeek, 1, 1, 6), day(15, 1, 2024),
                 day(11, 2, 2024)},
        StepCase{"MonthWeekBeyondLastMondayIsLast", rule(K::MonthWeek, 1, 5, 0),
                 day(15, 1, 2024), day(26, 2, 2024)},
        StepCase{"MonthWeekLastCompleteWeek", rule(K::MonthWeek, 1, -1, 2), day(15, 1, 2024),
                 day(21, 2, 2024)},
        StepCase{"MonthWeekLastWeekOfMonthEndingSunday", rule(K::MonthWeek, 1, -1, 2),
                 day(15, 2, 2024), day(27, 3, 2024)},
        StepCase{"MonthWeekSecondLast", rule(K::MonthWeek, 1, -2, 0), day(15, 2, 2024),
                 day(18, 3, 2024)},
        // MonthWeekday: February 2024 has four Fridays.
        StepCase{"MonthWeekdayFifthFridayOfFour", rule(K::MonthWeekday, 1, 5, 4),
                 day(15, 1, 2024), day(23, 2, 2024)},
        StepCase{"MonthWeekdayLastFriday", rule(K::MonthWeekday, 1, -1, 4), day(15, 2, 2024),
                 day(29, 3, 2024)},
        StepCase{"MonthWeekdaySecondTuesday", rule(K::MonthWeekday, 1, 2, 1), day(9, 1, 2024),
                 day(13, 2, 2024)},
        // Year.
        StepCase{"YearLeapDayInCommonYear", rule(K::Year, 29, 2, 1), day(10, 1, 2023),
                 day(28, 2, 2023)},
        StepCase{"YearLeapDayCarriedIntoCommonYear", rule(K::Year, 29, 2, 2), day(10, 1, 2024),
                 day(1, 3, 2025)},
        StepCase{"YearFromTheDayItself", rule(K::Year, 24, 12, 1), day(24, 12, 2024),
                 day(24, 12, 2025)},
        StepCase{"YearWorkdayBeforeIsRetried", rule(K::Year, 25, 12, 1, kModeWorkdayBefore),
                 day(22, 12, 2023), day(24, 12, 2024)},
        StepCase{"YearShiftedBeforeStartIsRetried", rule(K::Year, 25, 12, 1, kModeWorkdayBefore),
                 day(23, 12, 2023), day(24, 12, 2024)},
        // Week.
        StepCase{"WeekFromRuleWeekday", rule(K::Week, 2, 0), day(8, 1, 2024), day(22, 1, 2024)},
        StepCase{"WeekFromOtherWeekday", rule(K::Week, 1, 4), day(9, 1, 2024), day(19, 1, 2024)},
        StepCase{"WeekOntoHolidayWorkdayAfter", rule(K::Week, 1, 0, 0, kModeWorkdayAfter),
                 day(25, 3, 2024), day(2, 4, 2024)},
        // DayOnWeekday: the start month is never taken.
        StepCase{"DayOnWeekdayFriday13th", rule(K::DayOnWeekday, 13, 4), day(13, 9, 2024),
                 day(13, 12, 2024)},
        StepCase{"DayOnWeekday31stOnlyInLongMonths", rule(K::DayOnWeekday, 31, 4),
                 day(1, 1, 2024), day(31, 5, 2024)},
        // HolidayRelative.
        StepCase{"EasterMondayNextYear", holidayRelativeRule(holidayRule('O', 0, true), 1),
                 day(1, 4, 2024), day(21, 4, 2025)},
        StepCase{"TwoDaysBeforeEaster", holidayRelativeRule(holidayRule('O', 0, true), -2),
                 day(1, 1, 2024), day(29, 3, 2024)},
        StepCase{"AdventSunday", holidayRelativeRule(holidayRule('A', 0, true), 0),
                 day(2, 12, 2024), day(30, 11, 2025)},
        StepCase{"FixedDateOffsetIntoNextYear",
                 holidayRelativeRule(holidayRule('D', 365, false), 5), day(2, 1, 2025),
                 day(5, 1, 2025)},
        StepCase{"HolidayYearLimitsAreIgnored",
                 holidayRelativeRule([] {
                   // The year limit is set on the finished holiday rule. It ends in 1990, long
                   // before the start in 2024, and 10 April 2024 is still expected: the limits do
                   // not bind the resubmission.
                   HolidayRule h = holidayRule('D', 100, false);
                   h.lastYear = 1990;
                   return h;
                 }(), 0),
                 day(1, 1, 2024), day(10, 4, 2024)},
        // Free days: Skip drops, Exact keeps. 1 June 2024 is a Saturday.
        StepCase{"SkipDropsFreeDay", rule(K::MonthDay, 1, 1, 0, kModeSkip), day(1, 5, 2024),
                 day(1, 7, 2024)},
        StepCase{"ExactKeepsFreeDay", rule(K::MonthDay, 1, 1, 0, kModeExact), day(1, 5, 2024),
                 day(1, 6, 2024)},
        StepCase{"WorkdayBeforeOnHoliday", rule(K::MonthDay, 1, 1, 0, kModeWorkdayBefore),
                 day(1, 3, 2024), day(29, 3, 2024)},
        StepCase{"SkipOnlyFreeDaysEndsWithZero", rule(K::Week, 1, 6, 0, kModeSkip),
                 day(7, 1, 2024), 0},
        // The ends of the range.
        StepCase{"StartBeforeRange", rule(K::Days, 1), kFirstDayNumber - 1, 0},
        StepCase{"StartAfterRange", rule(K::Days, 1), kLastDayNumber + 1, 0},
        StepCase{"DaysPastTheEnd", rule(K::Days, 1), kLastDayNumber, 0},
        StepCase{"MonthPastTheEnd", rule(K::MonthDay, 1, 15), day(15, 12, 2399), 0},
        StepCase{"MonthWeekPastTheEnd", rule(K::MonthWeek, 1, -1, 6), day(15, 12, 2399), 0},
        StepCase{"YearPastTheEnd", rule(K::Year, 1, 1, 1), day(1, 1, 2399), 0},
        StepCase{"MonthWorkingDayStaysInLastMonth", rule(K::MonthWorkingDay, 1, -1),
                 day(1, 12, 2399), day(31, 12, 2399)},
        StepCase{"MonthWorkingDayNoStepBackInLastMonth", rule(K::MonthWorkingDay, 1, -1),
                 day(31, 12, 2399), 0},
        StepCase{"FirstDayOfRange", rule(K::Days, 1), kFirstDayNumber, kFirstDayNumber + 1},
        // Values the dialogs never let through.
        StepCase{"KindNone", rule(K::None, 1), day(1, 1, 2024), 0},
        StepCase{"KindEleven", rule(static_cast<K>(11), 1), day(1, 1, 2024), 0},
        StepCase{"IntervalZero", rule(K::Days, 0), day(1, 1, 2024), 0},
        StepCase{"NegativeInterval", rule(K::WorkingDays, -3), day(1, 1, 2024), 0},
        StepCase{"MonthDayZero", rule(K::MonthDay, 1, 0), day(1, 1, 2024), 0},
        StepCase{"MonthWorkingDayZero", rule(K::MonthWorkingDay, 1, 0), day(1, 1, 2024), 0},
        StepCase{"WeekdaySeven", rule(K::Week, 1, 7), day(1, 1, 2024), 0},
        StepCase{"MonthWeekWeekdayNegative", rule(K::MonthWeek, 1, 1, -1), day(1, 1, 2024), 0},
        StepCase{"YearMonthThirteen", rule(K::Year, 1, 13, 1), day(1, 1, 2024), 0},
        StepCase{"DayOnWeekdayDay32", rule(K::DayOnWeekday, 32, 4), day(1, 1, 2024), 0},
        StepCase{"UnknownHolidayLetter", holidayRelativeRule(holidayRule('Q', 1, true), 0),
                 day(1, 1, 2024), 0}),
    caseName);

TEST(NextOccurrence, WithoutCalendarNoDayIsFree) {
  // 12 January 2024 is a Friday. Without a calendar the Saturday counts as a working day, and
  // WorkdayAfter leaves it in place; with the German test calendar one working day leads to Monday
  // the 15th.
  const RecurrenceRule r = rule(K::WorkingDays, 1, 0, 0, kModeWorkdayAfter);
  EXPECT_EQ(nextOccurrence(day(12, 1, 2024), r, nullptr), day(13, 1, 2024));
  // With the German test calendar this Sunday series gives 0 under Skip, because its days are
  // free. Here no day is free, and it moves on by one week.
  const RecurrenceRule skip = rule(K::Week, 1, 6, 0, kModeSkip);
  EXPECT_EQ(nextOccurrence(day(7, 1, 2024), skip, nullptr), day(14, 1, 2024));
}

// On a calendar where every day is free no loop may run away: the shifts
// reach the end of the range, the counts find no working day.
TEST(NextOccurrence, AllFreeCalendarEndsEveryLoop) {
  const auto calendar = allFreeCalendar();
  const DayNumber start = day(1, 1, 2024);
  EXPECT_EQ(nextOccurrence(start, rule(K::WorkingDays, 999), calendar.get()), 0);
  // Shifting back from a free day finds no working day after the start, so this has to end with 0,
  // as does Skip, which drops the candidates one after another.
  EXPECT_EQ(nextOccurrence(start, rule(K::Days, 1, 0, 0, kModeWorkdayBefore), calendar.get()), 0);
  EXPECT_EQ(nextOccurrence(start, rule(K::Days, 1, 0, 0, kModeSkip), calendar.get()), 0);
  EXPECT_EQ(nextOccurrence(start, rule(K::MonthWorkingDay, 1, 3), calendar.get()), 0);
  // Shifting forward ends differently: the day moves to the last day of the range and stays there,
  // although that day is free too.
  EXPECT_EQ(nextOccurrence(start, rule(K::MonthWeekday, 1, -1, 2, kModeWorkdayAfter),
                           calendar.get()),
            kLastDayNumber);
}

// The result is always after the start, so a series always moves on.
TEST(NextOccurrence, SeriesAlwaysMovesForward) {
  const auto calendar = germanTestCalendar();
  // Moving back to a workday is the mode that can undo a step, so it is combined with several
  // kinds here, among them the last day of a month and Christmas Day.
  const RecurrenceRule rules[] = {
      rule(K::Days, 1, 0, 0, kModeWorkdayBefore), rule(K::MonthDay, 1, -1, 0, kModeWorkdayBefore),
      rule(K::MonthWorkingDay, 1, 1), rule(K::MonthWeek, 1, -1, 6, kModeWorkdayBefore),
      rule(K::MonthWeekday, 1, 1, 0, kModeWorkdayBefore), rule(K::Year, 25, 12, 1, kModeWorkdayBefore),
      rule(K::Week, 1, 6, 0, kModeWorkdayBefore), rule(K::DayOnWeekday, 1, 0, kModeWorkdayBefore),
      holidayRelativeRule(holidayRule('O', 0, true), 0, kModeWorkdayBefore)};
  for (const RecurrenceRule& r : rules) {
    DayNumber current = day(1, 1, 2020);
    // Sixty yearly steps from 2020 reach about 2080, far from the end of the range in 2399. A 0
    // would therefore be an error, and it fails the comparison too.
    for (int i = 0; i < 60; ++i) {
      const DayNumber next = nextOccurrence(current, r, calendar.get());
      ASSERT_GT(next, current) << "kind " << int(r.kind) << " step " << i;
      current = next;
    }
  }
}

// Rules as a damaged record may hold them: any kind, mode and parameters.
// Each must give a day after the start or 0, and a description that fits.
TEST(NextOccurrence, ArbitraryRuleBytesStayInBounds) {
  const auto calendar = germanTestCalendar();
  // The fixed seed draws the same rules again with the same standard library, so the index in a
  // failure message leads back to the rule.
  std::mt19937 random(20240701);
  std::uniform_int_distribution<int> byte(0, 255);
  // Starts reach ten days beyond either end of the range, so starts that have to give 0 are drawn
  // as well.
  std::uniform_int_distribution<DayNumber> startDay(kFirstDayNumber - 10, kLastDayNumber + 10);
  const std::int16_t modes[] = {-1, 0, 1, 2, 3, -7, 32767, -32768};
  for (int i = 0; i < 3000; ++i) {
    RecurrenceRule r;
    // The remainder gives kinds 0 to 11, and 11 lies past the known ones: the step cases expect 0
    // for it.
    r.kind = static_cast<std::uint8_t>(byte(random) % 12);
    r.holidayMode = modes[byte(random) % 8];
    r.count = static_cast<std::int16_t>(byte(random) - 128);
    r.calendarLetter = static_cast<std::uint8_t>(byte(random));
    for (std::uint8_t& b : r.parameters) b = static_cast<std::uint8_t>(byte(random));
    // Small values as well, so that most rules do step.
    if (i % 2 == 0) {
      // These calls come after the byte fill, which would otherwise overwrite them. The ranges are
      // -5 to 34, -6 to 9 and -1 to 7, so they hold usable days, weeks and weekdays together with
      // values just outside, such as day 32 or weekday 7.
      r.setParam(1, static_cast<std::int16_t>(byte(random) % 40 - 5));
      r.setParam(2, static_cast<std::int16_t>(byte(random) % 16 - 6));
      r.setParam(3, static_cast<std::int16_t>(byte(random) % 9 - 1));
    }
    const DayNumber start = startDay(random);
    const DayNumber next = nextOccurrence(start, r, calendar.get());
    if (next != 0) {
      EXPECT_GT(next, start) << "rule " << i;
      EXPECT_TRUE(Calendar::isInRange(next)) << "rule " << i;
    }
    // The text length is checked for every rule drawn, also when the step gave 0, so describing a
    // rule must not depend on its being valid.
    EXPECT_LE(recurrenceText(r, calendar.get()).size(), kMaxRecurrenceTextLength);
  }
}

}  // namespace
