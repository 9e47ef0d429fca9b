// Easter and Advent, the holiday rule letters, the per-year holiday table
// and the free-day tests of both calendar kinds.
#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/test_calendar.h"

namespace {

// Only day and month come back through the output arguments; the year is the caller's, so the
// result can be compared with a complete Date.
Date dateOfDay(int n, int year) {
  Date date{0, 0, year};
  Calendar::dateOfDayOfYear(n, year, date.day, date.month);
  return date;
}

// An independent computus (the anonymous Gregorian algorithm) to check the
// epact tables against.
Date referenceEaster(int year) {
  // For 2024 a = 10, b = 20, c = 24, d = 5 and e = 0, which gives f = 1, g = 6 and h = 214 % 30 =
  // 4.
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  // Continuing with 2024: i = 6, k = 0, l = 40 % 7 = 5 and m = 164 / 451 = 0.
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // The sum carries month and day together: 4 + 5 + 114 = 123, so the month is 123 / 31 = 3 and
  // the day 123 % 31 + 1 = 31, that is 31 March 2024.
  return Date{(h + l - 7 * m + 114) % 31 + 1, (h + l - 7 * m + 114) / 31, year};
}

TEST(HolidayRules, EasterSunday) {
  // 22 March (2285) and 25 April (2038) are the earliest and latest dates Easter can take, so both
  // ends are pinned by literal dates.
  const Date expected[] = {{23, 4, 2000}, {31, 3, 2024}, {20, 4, 2025}, {15, 4, 1900},
                           {11, 4, 1700}, {25, 4, 2038}, {22, 3, 2285}};
  for (const Date& date : expected)
    EXPECT_EQ(dateOfDay(Calendar::easterSunday(date.year), date.year), date) << date.year;
  // Both ends of the year range are included. ASSERT stops at the first year that differs instead
  // of reporting hundreds.
  for (int year = kFirstYear; year <= kLastYear; ++year)
    ASSERT_EQ(dateOfDay(Calendar::easterSunday(year), year), referenceEaster(year)) << year;
}

// First Advent moves between 27 November and 3 December; 2022 and 2000 are the two extremes.
TEST(HolidayRules, FirstAdvent) {
  EXPECT_EQ(dateOfDay(Calendar::firstAdvent(2000), 2000), (Date{3, 12, 2000}));
  EXPECT_EQ(dateOfDay(Calendar::firstAdvent(2024), 2024), (Date{1, 12, 2024}));
  EXPECT_EQ(dateOfDay(Calendar::firstAdvent(2022), 2022), (Date{27, 11, 2022}));
}

// A result of 0 means that the holiday does not occur in that year. The arguments of makeHoliday
// after the parameter are the day-off flag, first year, last year and weekday, with Monday as 0.
TEST(HolidayRules, DayOfYearByRule) {
  struct Case {
    const char* what;
    Holiday holiday;
    int year;
    int expected;
  };
  // Parameters of 'D' and 'W' count days of a common year, so 358 is 24 December and becomes 359
  // in a leap year; 50 lies before the leap day and stays. 'W' then takes the first matching
  // weekday on or after that day: 8 May 2024 is a Wednesday, so Sunday gives 12 May. 'O' and 'A'
  // are distances from Easter Sunday and first Advent. A year bound of 0 is open, other bounds are
  // inclusive. An 'A' distance is not cut at the year's end: 336 + 40 = 376.
  const Case cases[] = {
      {"24 December, common year", makeHoliday("x", 'D', 358), 2023, 358},
      {"24 December, leap year", makeHoliday("x", 'D', 358), 2024, 359},
      {"Monday from 19 February in a leap year", makeHoliday("x", 'W', 50, true, 0, 0, 0), 2024,
       50},
      {"Sunday from 8 May", makeHoliday("x", 'W', 128, true, 0, 0, 6), 2024,
       Calendar::dayOfYear(12, 5, 2024)},
      {"weekday not before the year ends", makeHoliday("x", 'W', 362, true, 0, 0, 4), 2024, 0},
      {"W rule at the end of the range", makeHoliday("x", 'W', 365, true, 0, 0, 0), 2399, 0},
      {"W rule with an impossible weekday", makeHoliday("x", 'W', 10, true, 0, 0, 9), 2024, 0},
      {"W rule outside the year", makeHoliday("x", 'W', -3, true, 0, 0, 1), 2024, 0},
      {"leap day 2000", makeHoliday("x", 'S', 0), 2000, 60},
      {"leap day 1900", makeHoliday("x", 'S', 0), 1900, 0},
      {"Good Friday", makeHoliday("x", 'O', -2), 2024, Calendar::dayOfYear(29, 3, 2024)},
      {"Buss- und Bettag", makeHoliday("x", 'A', -11), 2024, Calendar::dayOfYear(20, 11, 2024)},
      {"from 2000, asked 1999", makeHoliday("x", 'D', 10, true, 2000, 0), 1999, 0},
      {"from 2000, asked 2399", makeHoliday("x", 'D', 10, true, 2000, 0), 2399, 10},
      {"up to 1999, asked 1999", makeHoliday("x", 'D', 10, true, 0, 1999), 1999, 10},
      {"up to 1999, asked 2000", makeHoliday("x", 'D', 10, true, 0, 1999), 2000, 0},
      {"no rule letter", makeHoliday("x", 0, 10), 2000, 0},
      {"Advent distance leaves the year", makeHoliday("x", 'A', 40), 2024, 376},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Calendar::holidayDayOfYear(c.holiday.rule, c.year), c.expected) << c.what;
}

// The flag does not keep a holiday out of the year's table: the shown-only one still has index 0
// there, but it does not make the day free.
TEST(HolidayRules, DayOffFlagDecidesWhetherTheDayIsFree) {
  auto free = testCalendar({makeHoliday("Karfreitag", 'O', -2, true)});
  auto shown = testCalendar({makeHoliday("Karfreitag", 'O', -2, false)});
  const DayNumber goodFriday = Calendar::dayNumberOf(29, 3, 2024);
  EXPECT_TRUE(free->isFreeDayNumber(goodFriday));
  EXPECT_EQ(free->holidayNameOf(goodFriday), "Karfreitag");
  EXPECT_FALSE(shown->isFreeDayNumber(goodFriday));
  EXPECT_EQ(shown->holidayNameOf(goodFriday), "");
  EXPECT_EQ(shown->holidaysOfDay(Calendar::dayOfYear(29, 3, 2024), 2024)[0], 0);
}

TEST(HolidayRules, HolidayTableFollowsTheYearAndHoldsFourPerDay) {
  std::vector<Holiday> holidays;
  // Only the fifth entry carries the day-off flag. Day 100 of 2023 is Monday 10 April, so the
  // weekend cannot make it free either.
  for (int i = 0; i < 5; ++i) holidays.push_back(makeHoliday("h" + std::to_string(i), 'D', 100, i == 4));
  holidays.push_back(makeHoliday("Ostersonntag", 'O', 0, false));
  auto calendar = testCalendar(holidays);
  const HolidayIndices day100 = calendar->holidaysOfDay(100, 2023);
  EXPECT_EQ(day100, (HolidayIndices{0, 1, 2, 3}));
  // The fifth holiday of the day is not recorded, so its day-off flag has
  // no effect.
  EXPECT_FALSE(calendar->isFreeDay(100, 10, 4, 2023));
  // Easter moves with the year.
  EXPECT_EQ(calendar->holidaysOfDay(Calendar::easterSunday(2024), 2024)[0], 5);
  // Easter is day 91 in 2024 and day 110 in 2025. Asking for day 91 with the year 2025 must
  // therefore find nothing, which fails if the table of 2024 is still in use.
  EXPECT_EQ(calendar->holidaysOfDay(Calendar::easterSunday(2025), 2025)[0], 5);
  EXPECT_EQ(calendar->holidaysOfDay(Calendar::easterSunday(2024), 2025)[0], -1);
  // Day numbers outside the year give -1, the mark for an empty slot, so callers need no range
  // check of their own.
  EXPECT_EQ(calendar->holidaysOfDay(0, 2025)[0], -1);
  EXPECT_EQ(calendar->holidaysOfDay(387, 2025)[0], -1);
}

// The same year is asked before and after the change, so a table kept for 2023 would still report
// index 0 on day 100.
TEST(HolidayRules, ReplacingTheHolidaysRebuildsTheTable) {
  auto calendar = testCalendar({makeHoliday("a", 'D', 100)});
  EXPECT_EQ(calendar->holidaysOfDay(100, 2023)[0], 0);
  calendar->setHolidays({makeHoliday("b", 'D', 101)});
  EXPECT_EQ(calendar->holidaysOfDay(100, 2023)[0], -1);
  // Indices are positions in the current list, so 0 now stands for "b".
  EXPECT_EQ(calendar->holidaysOfDay(101, 2023)[0], 0);
  EXPECT_EQ(calendar->holidayCountField(), 1);
}

TEST(HolidayRules, WeekendAndNoFreeDays) {
  auto calendar = testCalendar();
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(6, 1, 2024)));   // Saturday
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(7, 1, 2024)));   // Sunday
  EXPECT_FALSE(calendar->isFreeDayNumber(Calendar::dayNumberOf(8, 1, 2024)));  // Monday
  // A day number before the range is answered with false, not treated as a weekend.
  EXPECT_FALSE(calendar->isFreeDayNumber(kFirstDayNumber - 1));
  // Weekdays count from Monday as 0, so 5 and 6 are Saturday and Sunday; false switches each off.
  calendar->setWeekend(0, 5, false);
  calendar->setWeekend(1, 6, false);
  // The end is exclusive, so the loop covers the 366 days of 2024 and not New Year 2025.
  for (DayNumber v = Calendar::dayNumberOf(1, 1, 2024); v < Calendar::dayNumberOf(1, 1, 2025); ++v)
    ASSERT_FALSE(calendar->isFreeDayNumber(v));
}

TEST(HolidayRules, SubstituteDays) {
  // 25 and 26 December 2021 fall on Saturday and Sunday.
  auto calendar = testCalendar({makeHoliday("1. Weihnachtstag", 'D', 359),
                                makeHoliday("2. Weihnachtstag", 'D', 360)},
                               true);
  EXPECT_EQ(calendar->kind(), kKindSubstitute);
  // Two holidays on one weekend give a single substitute day: Monday the 27th is free, Tuesday the
  // 28th is not.
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(27, 12, 2021)));
  EXPECT_FALSE(calendar->isFreeDayNumber(Calendar::dayNumberOf(28, 12, 2021)));
  EXPECT_EQ(calendar->holidayNameOf(Calendar::dayNumberOf(27, 12, 2021)), "");
  // A plain calendar knows no substitute day.
  auto plain = testCalendar({makeHoliday("1. Weihnachtstag", 'D', 359),
                             makeHoliday("2. Weihnachtstag", 'D', 360)});
  EXPECT_FALSE(plain->isFreeDayNumber(Calendar::dayNumberOf(27, 12, 2021)));

  // A Sunday holiday followed by a Monday holiday: Tuesday is the substitute.
  // 7 and 8 April 2024 are a Sunday and a Monday.
  auto chain = testCalendar({makeHoliday("Sonntag", 'D', Calendar::dayOfYear(7, 4, 2023)),
                             makeHoliday("Montag", 'D', Calendar::dayOfYear(8, 4, 2023))},
                            true);
  // The parameters were taken from 2023 because 'D' counts in common-year days: 7 April is 97
  // there and becomes 98 in 2024. Monday is already a holiday, so the substitute moves on to
  // Tuesday the 9th and stops there.
  EXPECT_TRUE(chain->isFreeDayNumber(Calendar::dayNumberOf(9, 4, 2024)));
  EXPECT_FALSE(chain->isFreeDayNumber(Calendar::dayNumberOf(10, 4, 2024)));
  // A shown-only holiday on the weekend gives no substitute day.
  auto shown = testCalendar({makeHoliday("x", 'D', 359, false)}, true);
  EXPECT_FALSE(shown->isFreeDayNumber(Calendar::dayNumberOf(27, 12, 2021)));
  // At the start of the range the walk back ends.
  EXPECT_FALSE(calendar->isFreeDayNumber(kFirstDayNumber));
}

// Unlike testCalendar(), which sets even an empty list, this calendar never receives one; lookups
// must still answer. 3 January 2000 is a Monday.
TEST(HolidayRules, CalendarWithoutHolidayList) {
  Calendar calendar;
  EXPECT_FALSE(calendar.hasHolidayList());
  EXPECT_EQ(calendar.holidaysOfDay(1, 2000)[0], -1);
  EXPECT_FALSE(calendar.isFreeDayNumber(Calendar::dayNumberOf(3, 1, 2000)));
}

}  // namespace
