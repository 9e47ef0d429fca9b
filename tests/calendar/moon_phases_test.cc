// New and full moons around a month.
#include <gtest/gtest.h>

#include "calendar/moon_phases.h"

namespace {

TEST(MoonPhases, FirstMonthsOf2000) {
  EXPECT_EQ(moonText(moonPhases(1, 2000), kFirstNewMoon, 1), " 6. 1. 2000, 17:31");
  EXPECT_EQ(moonText(moonPhases(1, 2000), kFirstFullMoon, 1), "21. 1. 2000, 05:02");
  EXPECT_EQ(moonText(moonPhases(2, 2000), kFirstNewMoon, 2), " 5. 2. 2000, 12:57");
  EXPECT_EQ(moonText(moonPhases(2, 2000), kFirstFullMoon, 2), "19. 2. 2000, 16:48");
  EXPECT_EQ(moonText(moonPhases(3, 2000), kFirstNewMoon, 3), " 6. 3. 2000, 05:02");
}

TEST(MoonPhases, ConsecutiveLunationsAreAboutAMonthApart) {
  for (int year = kFirstYear + 1; year < kLastYear; year += 7) {
    for (int month = 1; month <= 12; ++month) {
      const MoonPhaseTable table = moonPhases(month, year);
      for (int i = 0; i < 6; ++i) ASSERT_NE(table[i].day, 0) << month << "." << year;
      const DayNumber first = Calendar::dayNumberOf(1, month, year);
      const DayNumber newMoon = Calendar::dayNumberOf(table[0].day, table[0].month, table[0].year);
      ASSERT_GE(newMoon, first - 31) << month << "." << year;
      ASSERT_LE(newMoon, first + 1) << month << "." << year;
      for (int i = 1; i < 3; ++i) {
        const DayNumber a = Calendar::dayNumberOf(table[i - 1].day, table[i - 1].month, table[i - 1].year);
        const DayNumber b = Calendar::dayNumberOf(table[i].day, table[i].month, table[i].year);
        ASSERT_GE(b - a, 29) << month << "." << year << " entry " << i;
        ASSERT_LE(b - a, 30);
      }
    }
  }
}

TEST(MoonPhases, MonthWithTwoFullMoonsListsBoth) {
  // January 2018 had full moons on the 2nd and the 31st.
  const std::string text = moonText(moonPhases(1, 2018), kFirstFullMoon, 1);
  EXPECT_EQ(text.find(" 2. 1. 2018"), 0u) << text;
  EXPECT_NE(text.find(", 31. 1. 2018, "), std::string::npos) << text;
}

TEST(MoonPhases, OnlyPhasesOfTheMonthAreListed) {
  // The new moon of 30 December 2024 counts for December; January 2025
  // shows only its own new moon of the 29th.
  const MoonPhaseTable january = moonPhases(1, 2025);
  const std::string text = moonText(january, kFirstNewMoon, 1);
  EXPECT_EQ(text.find("12."), std::string::npos) << text;
  EXPECT_EQ(text.find(" 2. 2."), std::string::npos) << text;
}

TEST(MoonPhases, EndsOfTheRange) {
  // The last months still find their block; phases outside the range are
  // left empty and are not listed.
  const MoonPhaseTable last = moonPhases(12, 2399);
  EXPECT_NE(last[0].day, 0);
  bool someEmpty = false;
  for (const MoonPhase& phase : last) someEmpty = someEmpty || phase.day == 0;
  EXPECT_TRUE(someEmpty);
  const MoonPhaseTable first = moonPhases(1, 1582);
  EXPECT_EQ(first[0].day, 0);
  EXPECT_EQ(first[0].month, 0);
  EXPECT_NE(first[1].day, 0);
  EXPECT_EQ(first[1].month, 1);
  EXPECT_EQ(first[1].year, 1582);
}

}  // namespace
