// List window titles.
#include "views/list_title.h"

#include <gtest/gtest.h>

#include "support/views_fixtures.h"
#include "views/list_selection.h"

namespace {

DayNumber dn(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

TEST(ListTitle, PeriodAndOwner) {
  auto calendar = makeGermanCalendar();
  MasterData data = sampleMasterData();
  // Binds the calendar and the sample data, so the cases differ only in kind, id, period and first
  // day.
  auto title = [&](int kind, int id, int period, DayNumber first) {
    return listTitle(*calendar, data.departments, data.areas, kind, id, period, first);
  };
  EXPECT_EQ(title(kListOneDepartment, 0, kPeriodWeek, dn(20, 3, 1995)), "12. Woche - Vertrieb");
  // A one-digit day or month is padded with a blank, hence the gap after the bracket.
  EXPECT_EQ(title(kListAll, 0, kPeriodDay, dn(3, 4, 1995)), "Tag ( 3. 4. 1995) - Gesamt");
  EXPECT_EQ(title(kListOneArea, 4, kPeriodMonth, dn(1, 3, 1995)), "M\xE4rz - Raum 2");
  // The first word names the period, the second the owner.
  EXPECT_EQ(title(kListAll, 0, kPeriodAll, kAllFirstDay), "Gesamt - Gesamt");
  // An id that no longer exists leaves the name empty.
  EXPECT_EQ(title(kListOneArea, 99, kPeriodAll, kAllFirstDay), "Gesamt - ");
}

// ISO counts a week to the year of its Thursday, here 31.12.2020.
TEST(ListTitle, WeekNumberIsTheIsoWeekOfTheFirstDay) {
  auto calendar = makeGermanCalendar();
  // The week 28.12.2020 - 3.1.2021 is week 53 of 2020.
  EXPECT_EQ(periodText(*calendar, kPeriodWeek, dn(28, 12, 2020)), "53. Woche");
}

TEST(ListTitle, MonthNameIsCutToTwentyCharacters) {
  auto calendar = makeGermanCalendar();
  std::vector<std::string> months = calendar->monthNames();
  // Thirty characters exceed the limit of 20; index 0 is January, the month of the date below.
  months[0] = std::string(30, 'J');
  calendar->setMonthNames(months);
  EXPECT_EQ(periodText(*calendar, kPeriodMonth, dn(1, 1, 2000)), std::string(20, 'J'));
}

}  // namespace
