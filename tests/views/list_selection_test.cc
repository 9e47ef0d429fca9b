// Period rules of the list window: day, week (ending on the definition's
// second weekend day), month, all, and the ends of the calendar's range.
#include "views/list_selection.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/scripted_prompts.h"
#include "support/views_fixtures.h"

namespace {

DayNumber dn(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

const DayNumber kToday = dn(22, 3, 1995);  // a Wednesday

struct PeriodCase {
  const char* name;
  int period;
  DayNumber date;
  DayNumber first;
  DayNumber last;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class ListPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(ListPeriod, Range) {
  auto calendar = makeGermanCalendar();
  DayRange range;
  ASSERT_TRUE(listPeriodRange(*calendar, GetParam().period, GetParam().date, kToday, &range));
  EXPECT_EQ(range.first, GetParam().first);
  EXPECT_EQ(range.last, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    PeriodRules, ListPeriod,
    ::testing::Values(
        PeriodCase{"Day", kPeriodDay, dn(3, 4, 1995), dn(3, 4, 1995), dn(3, 4, 1995)},
        // A Sunday ends its own week: the six days before it and itself.
        PeriodCase{"WeekOfASunday", kPeriodWeek, dn(2, 4, 1995), dn(27, 3, 1995), dn(2, 4, 1995)},
        PeriodCase{"WeekOfAMonday", kPeriodWeek, dn(3, 4, 1995), dn(3, 4, 1995), dn(9, 4, 1995)},
        PeriodCase{"WeekOfASaturday", kPeriodWeek, dn(8, 4, 1995), dn(3, 4, 1995), dn(9, 4, 1995)},
        PeriodCase{"LeapFebruary", kPeriodMonth, dn(10, 2, 2024), dn(1, 2, 2024), dn(29, 2, 2024)},
        PeriodCase{"CommonFebruary", kPeriodMonth, dn(10, 2, 2023), dn(1, 2, 2023), dn(28, 2, 2023)},
        PeriodCase{"LastMonthOfTheRange", kPeriodMonth, dn(31, 12, 2399), dn(1, 12, 2399),
                   dn(31, 12, 2399)},
        PeriodCase{"DayZeroIsToday", kPeriodDay, 0, kToday, kToday},
        PeriodCase{"DayOutsideTheRangeIsToday", kPeriodWeek, dn(1, 1, 2400), dn(20, 3, 1995),
                   dn(26, 3, 1995)},
        // "All" ignores the date, also an invalid one.
        PeriodCase{"All", kPeriodAll, dn(3, 4, 1995), kAllFirstDay, kAllLastDay},
        PeriodCase{"AllWithDateZero", kPeriodAll, 0, kAllFirstDay, kAllLastDay}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListPeriodWeekend, AWeekEndsOnTheSecondWeekendDayOfTheDefinition) {
  auto calendar = makeGermanCalendar();
  calendar->setWeekend(1, 5, true);  // the week ends on Saturday
  DayRange range;
  ASSERT_TRUE(listPeriodRange(*calendar, kPeriodWeek, dn(2, 4, 1995), kToday, &range));
  EXPECT_EQ(range.first, dn(2, 4, 1995));  // the Sunday opens the week
  EXPECT_EQ(range.last, dn(8, 4, 1995));
  ASSERT_TRUE(listPeriodRange(*calendar, kPeriodWeek, dn(1, 4, 1995), kToday, &range));
  EXPECT_EQ(range.first, dn(26, 3, 1995));
  EXPECT_EQ(range.last, dn(1, 4, 1995));
}

TEST(ListPeriodEnds, AWeekReachingBeyondTheRangeIsInvalid) {
  auto calendar = makeGermanCalendar();
  DayRange range{1, 2};
  // 31 December 2399 is a Tuesday, 1 January 1582 a Friday: both weeks
  // stick out of the range.
  EXPECT_FALSE(listPeriodRange(*calendar, kPeriodWeek, dn(31, 12, 2399), kToday, &range));
  EXPECT_FALSE(listPeriodRange(*calendar, kPeriodWeek, dn(1, 1, 1582), kToday, &range));
  EXPECT_EQ(range.first, 1);
  EXPECT_EQ(range.last, 2);
  // An untrusted clock far outside the range is refused too.
  EXPECT_FALSE(listPeriodRange(*calendar, kPeriodDay, 0, 2147483647, &range));
}

TEST(ListPeriodSteps, SteppingPastTheEndsTakesToday) {
  auto calendar = makeGermanCalendar();
  DayRange range;
  DayRange last{dn(31, 12, 2399), dn(31, 12, 2399)};
  ASSERT_TRUE(steppedPeriodRange(*calendar, kPeriodDay, last, true, kToday, &range));
  EXPECT_EQ(range.first, kToday);
  DayRange first{dn(1, 1, 1582), dn(1, 1, 1582)};
  ASSERT_TRUE(steppedPeriodRange(*calendar, kPeriodDay, first, false, kToday, &range));
  EXPECT_EQ(range.last, kToday);
  DayRange december{dn(1, 12, 2399), dn(31, 12, 2399)};
  ASSERT_TRUE(steppedPeriodRange(*calendar, kPeriodMonth, december, false, kToday, &range));
  EXPECT_EQ(range.first, dn(1, 11, 2399));
  EXPECT_EQ(range.last, dn(30, 11, 2399));
}

TEST(ListPeriodSteps, AllStepsToAllAgain) {
  auto calendar = makeGermanCalendar();
  DayRange range;
  DayRange all{kAllFirstDay, kAllLastDay};
  ASSERT_TRUE(steppedPeriodRange(*calendar, kPeriodAll, all, true, kToday, &range));
  EXPECT_EQ(range.first, kAllFirstDay);
  EXPECT_EQ(range.last, kAllLastDay);
}

TEST(ListPeriodMessage, NamesTheInvalidPeriod) {
  ScriptedPrompts prompts;
  ScopedPrompts scoped(prompts);
  showInvalidPeriod();
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].text, "Kalendarium f\xFCr gew\xE4hlten Zeitraum ung\xFCltig!");
  EXPECT_EQ(prompts.shown()[0].caption, "Achtung!");
}

}  // namespace
