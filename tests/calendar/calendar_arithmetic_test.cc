// Day numbers, dates, leap years, days of the year, ISO weeks and the
// stepping of the current date at the ends of the range.
#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/test_calendar.h"

namespace {

// Checks the Calendar's date arithmetic from fixed points outwards: known day numbers first, then
// a walk through the whole range, then leap years, ISO weeks and stepping. Conversions are static
// and need no object, while stepping works on a Calendar, either through variables passed in or
// through its current date. Day numbers are the common currency: a date becomes a number, and
// weekday and comparison follow from it. Steps that would leave the years 1582 to 2399 are refused
// and leave the date as it was.
TEST(CalendarArithmetic, KnownDayNumbers) {
  EXPECT_EQ(Calendar::dayNumberOf(1, 1, 2000), 2451545);
  // Weekdays count from Monday as 0, and the number is the day number modulo 7: 2451545 % 7 = 5.
  EXPECT_EQ(Calendar::weekdayOf(1, 1, 2000), 5);  // Saturday
  EXPECT_EQ(Calendar::dayNumberOf(1, 1, 1582), kFirstDayNumber);
  EXPECT_EQ(Calendar::dayNumberOf(31, 12, 2399), kLastDayNumber);
  EXPECT_EQ(Calendar::dateOf(kLastDayNumber), (Date{31, 12, 2399}));
  EXPECT_EQ(Calendar::dateOf(kFirstDayNumber), (Date{1, 1, 1582}));
}

TEST(CalendarArithmetic, DaysBeyondTheMonthCountOn) {
  EXPECT_EQ(Calendar::dayNumberOf(31, 4, 2023), Calendar::dayNumberOf(1, 5, 2023));
  EXPECT_EQ(Calendar::dayNumberOf(29, 2, 2023), Calendar::dayNumberOf(1, 3, 2023));
  // Day 0 is the day before the first, so 0 March gives 29 February in a leap year.
  EXPECT_EQ(Calendar::dayNumberOf(0, 3, 2024), Calendar::dayNumberOf(29, 2, 2024));
}

// The date is advanced by nextDay() and the number by the loop, independently of each other, so an
// error in either shows on the day it happens. ASSERT stops there instead of reporting every later
// day too.
TEST(CalendarArithmetic, EveryDayOfTheRangeRoundTrips) {
  Calendar calendar;
  int day = 1, month = 1, year = kFirstYear;
  for (DayNumber value = kFirstDayNumber; value <= kLastDayNumber; ++value) {
    ASSERT_EQ(Calendar::dayNumberOf(day, month, year), value);
    ASSERT_EQ(Calendar::dateOf(value), (Date{day, month, year}));
    const int n = Calendar::dayOfYear(day, month, year);
    int d = 0, m = 0;
    Calendar::dateOfDayOfYear(n, year, d, m);
    ASSERT_EQ(d, day);
    ASSERT_EQ(m, month);
    ASSERT_EQ(Calendar::weekdayOf(day, month, year), (value % 7));
    // The last day has no successor; that refusal is checked after the loop.
    if (value < kLastDayNumber) {
      ASSERT_TRUE(calendar.nextDay(day, month, year));
    }
  }
  EXPECT_FALSE(calendar.nextDay(day, month, year));
  EXPECT_EQ((Date{day, month, year}), (Date{31, 12, 2399}));
}

TEST(CalendarArithmetic, LeapYearsAndDaysOfTheYear) {
  EXPECT_FALSE(Calendar::isLeapYear(1900));
  EXPECT_TRUE(Calendar::isLeapYear(2000));
  EXPECT_FALSE(Calendar::isLeapYear(2100));
  EXPECT_TRUE(Calendar::isLeapYear(2024));
  // 31 + 29 + 1 = 61 in a leap year, one less otherwise.
  EXPECT_EQ(Calendar::dayOfYear(1, 3, 2000), 61);
  EXPECT_EQ(Calendar::dayOfYear(1, 3, 2001), 60);
  int day = 0, month = 0;
  Calendar::dateOfDayOfYear(60, 2000, day, month);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(month, 2);
  Calendar::dateOfDayOfYear(31, 2001, day, month);
  EXPECT_EQ(day, 31);
  EXPECT_EQ(month, 1);
  // Days outside the year are carried into the neighbouring years.
  Calendar::dateOfDayOfYear(0, 2001, day, month);
  // Compared by day number, because the year stays 2001 in the caller and the day and month
  // returned need not form an ordinary date of that year.
  EXPECT_EQ(Calendar::dayNumberOf(day, month, 2001), Calendar::dayNumberOf(31, 12, 2000));
  Calendar::dateOfDayOfYear(366, 2001, day, month);
  EXPECT_EQ(Calendar::dayNumberOf(day, month, 2001), Calendar::dayNumberOf(1, 1, 2002));
}

TEST(CalendarArithmetic, IsoWeeks) {
  // 1 January 2021 is a Friday, so it belongs to the last week of 2020. 31 December 2024 is a
  // Tuesday, and its week already counts as the first of 2025.
  EXPECT_EQ(Calendar::weekOfYear(1, 1, 2021), 53);
  EXPECT_EQ(Calendar::weekOfYear(31, 12, 2024), 1);
  EXPECT_EQ(Calendar::weekOfYear(1, 1, 2000), 52);
  EXPECT_EQ(Calendar::weekOfYear(4, 1, 2021), 1);
  // 28 December always lies in the last week of its year, and the week
  // number goes up by one each Monday within a year.
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    const int last = Calendar::weekOfYear(28, 12, year);
    ASSERT_TRUE(last == 52 || last == 53) << year;
    // A week belongs to the year of its Thursday. 31 December is thus in week 1 only from Monday
    // to Wednesday (0 to 2), and 1 January only from Monday to Thursday (0 to 3).
    ASSERT_EQ(Calendar::weekOfYear(31, 12, year) == 1, Calendar::weekdayOf(31, 12, year) < 3)
        << year;
    // In the first year, the week of 1 January can reach back before the range.
    if (year > kFirstYear) {
      ASSERT_EQ(Calendar::weekOfYear(1, 1, year) == 1, Calendar::weekdayOf(1, 1, year) <= 3)
          << year;
    }
  }
}

TEST(CalendarArithmetic, GoldenNumberAndJulianYear) {
  // 2000 % 19 + 1 = 6; 1994 % 19 is 18, which gives the highest value, 19.
  EXPECT_EQ(Calendar::goldenNumber(2000), 6);
  EXPECT_EQ(Calendar::goldenNumber(1994), 19);
  // 1 January 2000 is 19 December 1999 in the Julian calendar, and 1999 + 4713 = 6712. Then 6712 %
  // 15 = 7.
  EXPECT_EQ(Calendar::julianYear(2451545), 6712);
  EXPECT_EQ(Calendar::yearModulo15(6712), 7);
}

TEST(CalendarArithmetic, StepsAtTheRangeEnds) {
  Calendar calendar;
  int day = 1, month = 1, year = 1582;
  EXPECT_FALSE(calendar.previousDay(day, month, year));
  EXPECT_EQ((Date{day, month, year}), (Date{1, 1, 1582}));
  EXPECT_FALSE(calendar.previousMonth(month, year));
  month = 12;
  year = 2399;
  EXPECT_FALSE(calendar.nextMonth(month, year));
  EXPECT_EQ(month, 12);
  year = 2399;
  EXPECT_FALSE(Calendar::addYears(1, year));
  EXPECT_EQ(year, 2399);
  // 2399 - 817 = 1582, the first year, which is still allowed.
  EXPECT_TRUE(Calendar::addYears(-817, year));
  EXPECT_EQ(year, 1582);
}

TEST(CalendarArithmetic, SteppingTheCurrentDate) {
  struct Case {
    Date start;
    int kind;  // 0 days, 1 month, 2 years
    int n;
    Date expected;
  };
  // A month step shortens the day to fit the target month, but a year step from 29 February
  // carries on to 1 March. A step past the end is dropped whole, not cut short: 25 December 2399
  // plus 7 stays, while 24 December plus 7 just reaches the last day.
  const Case cases[] = {
      {{31, 1, 2023}, 1, +1, {28, 2, 2023}},
      {{31, 3, 2024}, 1, -1, {29, 2, 2024}},
      {{29, 2, 2024}, 2, +1, {1, 3, 2025}},
      {{31, 12, 2399}, 0, +1, {31, 12, 2399}},
      {{15, 1, 1582}, 1, -1, {15, 1, 1582}},
      {{15, 6, 1589}, 2, -10, {15, 6, 1589}},
      {{1, 1, 1582}, 0, -7, {1, 1, 1582}},
      {{25, 12, 2399}, 0, +7, {25, 12, 2399}},
      {{24, 12, 2399}, 0, +7, {31, 12, 2399}},
      {{10, 12, 2399}, 1, +1, {10, 12, 2399}},
  };
  Calendar calendar;
  for (const Case& c : cases) {
    calendar.setCurrentDate(c.start.day, c.start.month, c.start.year);
    if (c.kind == 0) calendar.stepCurrentDays(c.n);
    // Month steps take only a direction, so the sign of n is all that counts.
    if (c.kind == 1) calendar.stepCurrentMonth(c.n > 0);
    if (c.kind == 2) calendar.stepCurrentYears(c.n);
    EXPECT_EQ(Calendar::dateOf(calendar.currentDate()), c.expected)
        << c.start.day << "." << c.start.month << "." << c.start.year << " kind " << c.kind;
  }
}

TEST(CalendarArithmetic, NamesOutsideTheirRangeAreEmpty) {
  auto calendar = testCalendar();
  EXPECT_EQ(calendar->weekdayNameOf(2451545), "Samstag");
  EXPECT_EQ(calendar->weekdayNameOf(kFirstDayNumber - 1), "");
  // The umlaut is a single Latin-1 byte, so names are not UTF-8 here.
  EXPECT_EQ(calendar->monthName(3), "M\xE4rz");
  EXPECT_EQ(calendar->monthName(0), "");
  EXPECT_EQ(calendar->monthName(13), "");
  // Weekdays run from 0 to 6 but months from 1 to 12, so 7 and 13 are the first values past the
  // end.
  EXPECT_EQ(calendar->weekdayName(7), "");
}

}  // namespace
