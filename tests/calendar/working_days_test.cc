// Working days of month and year, the information window's lines and the
// calculator's numbers.
#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/calendar_info.h"
#include "calendar/date_calculator.h"
#include "calendar/test_calendar.h"
#include "common/prompts.h"
#include "common/scripted_prompts.h"

namespace {

// Checks the counts derived from a date against values worked out by hand: working days within
// month and year, the text lines of the information window, and the distance between two dates.
// Each test builds its own calendar with testCalendar, giving it just the holidays it needs, so a
// result depends on no other test. The line functions read the calendar's current date, which must
// therefore be set before they are called. The calculator takes its start date as a day number,
// and calculatorNumbers takes both dates that way.
TEST(WorkingDays, SundayCountsAsTheFridayBefore) {
  auto calendar = testCalendar();
  // 12 to 14 January 2024: Friday, Saturday, Sunday.
  EXPECT_EQ(calendar->workingDayOfMonth(14, 1, 2024), 0);
  // 1 January 2024 is a Monday and counts here, so 1 to 5 and 8 to 12 January give 5 + 5 = 10.
  EXPECT_EQ(calendar->workingDayOfMonth(12, 1, 2024), 10);
  EXPECT_EQ(calendar->workingDayOfYear(14, 1, 2024), calendar->workingDayOfYear(12, 1, 2024));
  EXPECT_EQ(calendar->workingDayOfYear(12, 1, 2024), 10);
  // A free 1 January, even at the start of the range, has no working day
  // before it.
  EXPECT_EQ(calendar->workingDayOfYear(1, 1, 2000), 0);
  auto newYear = testCalendar({makeHoliday("Neujahr", 'D', 1)});
  EXPECT_EQ(newYear->workingDayOfYear(1, 1, 1582), 0);
  // 2024 has 262 days from Monday to Friday. Its 1 January is a Monday, so the holiday takes one
  // away.
  EXPECT_EQ(newYear->workingDayOfYear(31, 12, 2024), 261);
}

TEST(WorkingDays, MonthCountsAddUpToTheYear) {
  auto calendar = testCalendar({makeHoliday("Neujahr", 'D', 1), makeHoliday("Ostermontag", 'O', 1),
                                makeHoliday("Heiligabend", 'D', 358, false)},
                               true);
  for (int year : {1582, 2000, 2021, 2399}) {
    int total = 0;
    for (int month = 1; month <= 12; ++month) {
      int last = 0;
      for (int day = 1; day <= Calendar::daysInMonth(month, year); ++day) {
        const int n = calendar->workingDayOfMonth(day, month, year);
        // A free day counts 0 in the month but keeps the year's count of the working day before
        // it. Holding the last count above 0 gives that value, and before a month's first working
        // day it is still 0, leaving the total of the earlier months.
        if (n) last = n;
        ASSERT_EQ(calendar->workingDayOfYear(day, month, year), total + last);
      }
      total += last;
    }
  }
}

TEST(CalendarInfo, FirstOfJanuary2000) {
  auto calendar = testCalendar({makeHoliday("Neujahr", 'D', 1)});
  calendar->setCurrentDate(1, 1, 2000);
  const auto lines = calendarInfoLines(*calendar);
  EXPECT_EQ(lines[0], "Samstag,  1. 1. 2000 (Neujahr)");
  EXPECT_EQ(lines[1], " VM: 21. 1. 2000, 05:02");
  EXPECT_EQ(lines[2], " NM:  6. 1. 2000, 17:31");
  // 1 January 2000 is a Saturday and a holiday, so no working day has been reached in the month or
  // the year.
  EXPECT_EQ(lines[3], "   1. Tag d.J.,   0. Wt.d.M.,    0. Wt.d.J.");
  // Week 52 belongs to 1999: the Saturday lies in the week that began on Monday 27 December.
  EXPECT_EQ(lines[4], " 52. Woche  Schaltjahr  I:  7  GZ: 6");
  EXPECT_EQ(lines[5], " Jul. Tag: 2451545   Jul. Jahr: 6712");
}

TEST(CalendarInfo, ShownOnlyHolidayCommonYearAndKindE) {
  auto calendar = testCalendar({makeHoliday("Heilige Drei K\xF6nige", 'D', 6, false)}, true);
  calendar->setCurrentDate(6, 1, 2023);
  const auto lines = calendarInfoLines(*calendar);
  EXPECT_EQ(lines[0], "Freitag,  6. 1. 2023 (Heilige Drei K\xF6nige)");
  // The holiday made with false is named in the first line but still counts as a working day: 2 to
  // 6 January 2023, Monday to Friday, give 5.
  EXPECT_EQ(lines[3], "   6. Tag d.J.,   5. Wt.d.M.,    5. Wt.d.J.");
  EXPECT_EQ(lines[4].find("GZ:"), std::string::npos);
  EXPECT_NE(lines[4].find("kein Schaltjahr"), std::string::npos);
  calendar->setCurrentDate(7, 1, 2023);
  EXPECT_EQ(calendarInfoLines(*calendar)[0], "Samstag,  7. 1. 2023 (kein Feiertag)");
}

TEST(DateCalculator, Examples) {
  ScriptedPrompts scripted;
  ScopedPrompts scope(scripted);
  auto calendar = testCalendar();
  const DayNumber friday = Calendar::dayNumberOf(12, 1, 2024);
  const DayNumber monday = friday + 3;
  CalculatorNumbers numbers;
  ASSERT_TRUE(calculatorNumbers(*calendar, friday, friday, &numbers));
  EXPECT_EQ(numbers.days, 0);
  EXPECT_EQ(numbers.workingDays, 0);
  EXPECT_EQ(numbers.weeks, 0);
  // Swapping the dates must change nothing. The earlier day itself is not counted, so from Friday
  // to Monday only Monday is a working day.
  for (auto [start, current] : {std::pair{friday, monday}, std::pair{monday, friday}}) {
    ASSERT_TRUE(calculatorNumbers(*calendar, start, current, &numbers));
    EXPECT_EQ(numbers.days, 3);
    EXPECT_EQ(numbers.workingDays, 1);
    EXPECT_EQ(numbers.weeks, 0);
  }
  // Across years: the rest of 2023 (10 working days after 15 December),
  // all of 2024 (262) and 1 to 15 January 2025 (11).
  ASSERT_TRUE(calculatorNumbers(*calendar, Calendar::dayNumberOf(15, 12, 2023),
                                Calendar::dayNumberOf(15, 1, 2025), &numbers));
  EXPECT_EQ(numbers.days, 397);
  EXPECT_EQ(numbers.workingDays, 10 + 262 + 11);
  // Only full weeks count: 397 days are 56 weeks and 5 days.
  EXPECT_EQ(numbers.weeks, 56);
  // The depth is read after all four calculations, so none of them may open a wait inside another.
  EXPECT_EQ(scripted.maxWaitDepth(), 1);
}

TEST(DateCalculator, Lines) {
  auto calendar = testCalendar();
  calendar->setCurrentDate(15, 1, 2024);
  const auto lines = calculatorLines(*calendar, Calendar::dayNumberOf(12, 1, 2024));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "12. 1. 2024 - 15. 1. 2024");
  EXPECT_EQ(lines[2], "=       3 Tag(e)");
  EXPECT_EQ(lines[3], "=       1 Werktag(e)");
  EXPECT_EQ(lines[4], "=       0 Woche(n)");
  // An unusable start gives one message in place of the five lines.
  EXPECT_EQ(calculatorLines(*calendar, 0), std::vector<std::string>{"Datum ung\xFCltig!"});
}

}  // namespace
