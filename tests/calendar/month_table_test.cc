// The day table and holiday lines of the month grid.
#include <gtest/gtest.h>

#include "calendar/month_table.h"
#include "calendar/test_calendar.h"

namespace {

// A cell of 0 holds no day. The break leaves only the inner loop, so each row with at least one
// day counts once.
int filledRows(const MonthTable& table) {
  int rows = 0;
  for (const auto& row : table.cells)
    for (std::uint8_t cell : row)
      if (cell) {
        ++rows;
        break;
      }
  return rows;
}

TEST(MonthTable, Layout) {
  auto calendar = testCalendar();
  // December 2024 starts on a Sunday: 31 days need six rows.
  const MonthTable december = buildMonthTable(*calendar, 12, 2024);
  // The 1st sits alone in the Sunday column, so row 1 starts with 2 and row 5 with 2 + 4 * 7 = 30.
  EXPECT_EQ(filledRows(december), 6);
  EXPECT_EQ(december.cells[0][6], 1);
  EXPECT_EQ(december.cells[0][5], 0);
  EXPECT_EQ(december.cells[5][0], 30);
  EXPECT_EQ(december.cells[5][1], 31);
  // February 2027 starts on a Monday and has 28 days: exactly four rows.
  const MonthTable february = buildMonthTable(*calendar, 2, 2027);
  EXPECT_EQ(filledRows(february), 4);
  EXPECT_EQ(february.cells[0][0], 1);
  EXPECT_EQ(february.cells[3][6], 28);
  // Names are kept as single-byte text, hence \xE4. The title has a blank on each side, and
  // weekday heads are cut to two characters.
  EXPECT_EQ(monthTitle(*calendar, 3, 2024), " M\xE4rz 2024 ");
  EXPECT_EQ(weekdayHeads(*calendar)[0], "Mo");
}

TEST(MonthTable, HolidayLines) {
  auto calendar = testCalendar({makeHoliday("Heilige Drei K\xF6nige", 'D', 6, false),
                                makeHoliday("Neujahr", 'D', 1), makeHoliday("Zweiter", 'D', 6)});
  // Lines are ordered by day, and holidays of the same day keep their order in the list. A holiday
  // without the day-off flag is listed too.
  const std::vector<std::string> expected = {" 1. 1.: Neujahr",
                                             " 6. 1.: Heilige Drei K\xF6nige",
                                             " 6. 1.: Zweiter"};
  EXPECT_EQ(holidayLines(*calendar, 1, 2024), expected);
  EXPECT_TRUE(holidayLines(*calendar, 2, 2024).empty());
}

TEST(MonthTable, ShortNamesArePadded) {
  auto calendar = testCalendar();
  calendar->setWeekdayNames({"M", "D", "M", "D", "F", "S", "S"});
  // A one-letter name is padded on the left, so each head keeps its width of two.
  EXPECT_EQ(weekdayHeads(*calendar)[0], " M");
}

}  // namespace
