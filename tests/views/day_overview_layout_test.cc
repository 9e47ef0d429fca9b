// The day overview's arithmetic: the hours a day shows, the cells an
// appointment covers (with overlapping appointments), the cursor and scroll
// moves of every key, the cell under the cursor and the hour labels.
#include "views/day_overview_layout.h"

#include <gtest/gtest.h>

#include "support/views_fixtures.h"

namespace {

DayNumber day(int d, int m, int y) { return Calendar::dayNumberOf(d, m, y); }

struct HoursCase {
  const char* name;
  DayNumber day;
  bool saturdayFree;
  WorkingHours hours;
  int start;
  int end;
};

WorkingHours hoursOf(int ws, int we, int ss, int se, int fs, int fe) {
  WorkingHours h;
  h.workdayStart = static_cast<std::int16_t>(ws);
  h.workdayEnd = static_cast<std::int16_t>(we);
  h.saturdayStart = static_cast<std::int16_t>(ss);
  h.saturdayEnd = static_cast<std::int16_t>(se);
  h.freeDayStart = static_cast<std::int16_t>(fs);
  h.freeDayEnd = static_cast<std::int16_t>(fe);
  return h;
}

TEST(DayOverviewHours, PairOfTheDayAndItsSpecialValues) {
  const WorkingHours demo = hoursOf(480, 1080, 480, 720, 600, 840);
  const HoursCase cases[] = {
      {"workday", day(3, 6, 2024), true, demo, 480, 1080},
      {"Saturday not free", day(8, 6, 2024), false, demo, 480, 720},
      {"Saturday free", day(8, 6, 2024), true, demo, 600, 840},
      {"Sunday", day(9, 6, 2024), true, demo, 600, 840},
      {"holiday on a Monday", day(1, 4, 2024), true, demo, 600, 840},
      {"equal pair is the whole day", day(9, 6, 2024), true,
       hoursOf(480, 1080, 480, 720, 0, 0), 0, 1435},
      {"equal workday pair", day(3, 6, 2024), true, hoursOf(600, 600, 0, 0, 0, 0), 0, 1435},
      {"end 1440", day(3, 6, 2024), true, hoursOf(420, 1440, 0, 0, 0, 0), 420, 1435},
      {"end before start", day(3, 6, 2024), true, hoursOf(1000, 500, 0, 0, 0, 0), 0, 1435},
      {"outside the day", day(3, 6, 2024), true, hoursOf(-60, 3000, 0, 0, 0, 0), 0, 1435},
      {"off the raster", day(3, 6, 2024), true, hoursOf(483, 1079, 0, 0, 0, 0), 480, 1075},
  };
  for (const HoursCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto calendar = makeGermanCalendar();
    calendar->setWeekend(0, 5, c.saturdayFree);
    const OverviewHours hours = overviewHoursOf(*calendar, c.hours, c.day);
    EXPECT_EQ(hours.start, c.start);
    EXPECT_EQ(hours.end, c.end);
  }
  EXPECT_EQ(overviewColumnRange(OverviewHours{480, 1080}), 120);
  EXPECT_EQ(overviewColumnRange(OverviewHours{0, 1435}), 287);
}

TEST(DayOverviewCells, CoveredCells) {
  struct Case {
    int start, duration;
    bool covers;
    int first, last;
  };
  const Case cases[] = {
      {-1, 60, false, 0, 0},      // no time of day
      {540, 5, true, 108, 108},   // 9:00, one cell
      {540, 7, true, 108, 108},   // durations count in whole cells
      {540, 0, false, 0, 0},      // no duration
      {1430, 60, true, 286, 287},  // past midnight: up to 23:55
      {1435, 5, true, 287, 287},
      {1440, 5, false, 0, 0},
      {-30, 60, false, 0, 0},     // a damaged negative time
      {0, 1440, true, 0, 287},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.duration);
    int first = -1, last = -1;
    ASSERT_EQ(coveredCells(static_cast<std::int16_t>(c.start),
                           static_cast<std::int16_t>(c.duration), &first, &last),
              c.covers);
    if (!c.covers) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

class DayCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { cells_.reset(data_.areas.count()); }
  // Area 3 ("Kunde", '*') is row 0, area 4 ("Raum 2", 'R') row 1.
  static Appointment at(int start, int duration, int area) {
    return sampleAppointment(3, 6, 2024, start, duration, 0, area, "x");
  }
  std::string row(int r, int from, int to) const {
    std::string s;
    for (int i = from; i <= to; ++i) {
      const std::uint8_t c = cells_.at(r, i);
      s += c == 0 ? '.' : static_cast<char>(c);
    }
    return s;
  }

  MasterData data_ = sampleMasterData();
  DayCells cells_;
};

TEST_F(DayCellsTest, MarkAndClearInTheRowOfTheArea) {
  EXPECT_TRUE(cells_.mark(data_.areas, at(540, 15, 4)));
  EXPECT_EQ(row(1, 107, 112), ".RRR..");
  EXPECT_EQ(row(0, 107, 112), "......");
  EXPECT_TRUE(cells_.clear(data_.areas, at(540, 15, 4)));
  EXPECT_EQ(row(1, 107, 112), ".   ..");

  EXPECT_FALSE(cells_.mark(data_.areas, at(-1, 15, 3)));   // untimed
  EXPECT_FALSE(cells_.mark(data_.areas, at(540, 15, 9)));  // area not in the list
  EXPECT_EQ(row(0, 0, 287), std::string(288, '.'));
  EXPECT_EQ(cells_.at(2, 108), 0);  // outside the grid
}

TEST_F(DayCellsTest, OverlappingAppointmentsKeepTheirCellsMarked) {
  cells_.mark(data_.areas, at(540, 30, 3));  // 9:00-9:30
  cells_.mark(data_.areas, at(555, 30, 3));  // 9:15-9:45
  EXPECT_EQ(row(0, 108, 117), "*********.");
  cells_.clear(data_.areas, at(540, 30, 3));
  EXPECT_EQ(row(0, 108, 117), "   ******.");
  cells_.clear(data_.areas, at(555, 30, 3));
  EXPECT_EQ(row(0, 108, 117), "         .");
  // A removal the grid never saw marked leaves blanks and no debt behind.
  cells_.clear(data_.areas, at(600, 10, 3));
  cells_.mark(data_.areas, at(600, 10, 3));
  EXPECT_EQ(row(0, 120, 121), "**");
}

struct MoveCase {
  const char* name;
  GridPosition from;
  GridKey key;
  bool control;
  GridPosition to;
};

TEST(DayOverviewKeys, EveryKeyWithAndWithoutCtrl) {
  // 120 columns and 10 areas; 20 columns and 4 rows fit.
  const GridExtent extent{120, 10, 20, 4};
  using K = GridKey;
  const MoveCase cases[] = {
      {"Right", {0, 0, 0, 0}, K::right, false, {0, 0, 1, 0}},
      {"Right at the page edge scrolls", {5, 0, 20, 0}, K::right, false, {6, 0, 20, 0}},
      {"Right at the end", {100, 0, 20, 0}, K::right, false, {100, 0, 20, 0}},
      {"Ctrl+Right", {5, 0, 3, 0}, K::right, true, {25, 0, 3, 0}},
      {"Ctrl+Right near the end", {95, 0, 3, 0}, K::right, true, {100, 0, 3, 0}},
      {"Left", {5, 0, 3, 0}, K::left, false, {5, 0, 2, 0}},
      {"Left at the edge scrolls", {5, 0, 0, 0}, K::left, false, {4, 0, 0, 0}},
      {"Left at the start", {0, 0, 0, 0}, K::left, false, {0, 0, 0, 0}},
      {"Ctrl+Left", {30, 0, 3, 0}, K::left, true, {10, 0, 3, 0}},
      {"Down", {0, 0, 0, 1}, K::down, false, {0, 0, 0, 2}},
      {"Down at the page edge scrolls", {0, 2, 0, 4}, K::down, false, {0, 3, 0, 4}},
      {"Down at the end", {0, 6, 0, 4}, K::down, false, {0, 6, 0, 4}},
      {"Ctrl+Down", {0, 1, 0, 1}, K::down, true, {0, 5, 0, 1}},
      {"Up at the edge scrolls", {0, 3, 7, 0}, K::up, false, {0, 2, 7, 0}},
      {"Ctrl+Up", {0, 3, 0, 2}, K::up, true, {0, 0, 0, 2}},
      {"PageDown", {7, 1, 2, 2}, K::pageDown, false, {7, 5, 2, 2}},
      {"PageDown near the end", {7, 5, 2, 2}, K::pageDown, false, {7, 6, 2, 2}},
      {"Ctrl+PageDown keeps the columns", {7, 1, 2, 2}, K::pageDown, true, {7, 6, 2, 2}},
      {"PageUp", {7, 5, 2, 2}, K::pageUp, false, {7, 1, 2, 2}},
      {"Ctrl+PageUp", {7, 5, 2, 2}, K::pageUp, true, {7, 0, 2, 2}},
      {"Home", {7, 5, 2, 2}, K::home, false, {7, 5, 0, 0}},
      {"Ctrl+Home", {7, 5, 2, 2}, K::home, true, {0, 0, 0, 0}},
      {"End", {7, 5, 2, 2}, K::end, false, {7, 5, 20, 4}},
      {"Ctrl+End", {7, 1, 2, 2}, K::end, true, {100, 6, 20, 4}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GridPosition p = moveInGrid(c.from, extent, c.key, c.control);
    EXPECT_EQ(p.firstColumn, c.to.firstColumn);
    EXPECT_EQ(p.firstRow, c.to.firstRow);
    EXPECT_EQ(p.cursorColumn, c.to.cursorColumn);
    EXPECT_EQ(p.cursorRow, c.to.cursorRow);
  }
}

TEST(DayOverviewKeys, GridLargerThanItsContent) {
  // Two areas, but four rows fit: nothing scrolls, the cursor may reach
  // the row below the last area (where Enter beeps).
  const GridExtent extent{10, 2, 20, 4};
  GridPosition p;
  for (int i = 0; i < 6; ++i) p = moveInGrid(p, extent, GridKey::down, false);
  EXPECT_EQ(p, (GridPosition{0, 0, 0, 4}));
  CursorCell cell;
  EXPECT_FALSE(cellUnderCursor(p, OverviewHours{480, 530}, 2, &cell));
  p = moveInGrid(p, extent, GridKey::pageDown, true);
  EXPECT_EQ(p.firstRow, 0);
  // A window made smaller takes the cursor back into the page.
  p = fitToExtent(GridPosition{0, 0, 15, 4}, GridExtent{10, 2, 5, 1});
  EXPECT_EQ(p, (GridPosition{0, 0, 5, 1}));
}

TEST(DayOverviewKeys, CellUnderTheCursor) {
  const OverviewHours hours{480, 1080};
  CursorCell cell;
  ASSERT_TRUE(cellUnderCursor(GridPosition{0, 0, 0, 0}, hours, 3, &cell));
  EXPECT_EQ(cell.minute, 480);
  EXPECT_EQ(cell.row, 0);
  // 10:15 in the third area.
  ASSERT_TRUE(cellUnderCursor(GridPosition{20, 1, 7, 1}, hours, 3, &cell));
  EXPECT_EQ(cell.minute, 615);
  EXPECT_EQ(cell.row, 2);
  // The cell of the last minute opens, the one after it does not.
  EXPECT_TRUE(cellUnderCursor(GridPosition{100, 0, 20, 0}, hours, 3, &cell));
  EXPECT_EQ(cell.minute, 1080);
  EXPECT_FALSE(cellUnderCursor(GridPosition{101, 0, 20, 0}, hours, 3, &cell));
  EXPECT_FALSE(cellUnderCursor(GridPosition{0, 1, 0, 2}, hours, 3, &cell));
  EXPECT_FALSE(cellUnderCursor(GridPosition{0, 0, 0, 0}, hours, 0, &cell));
}

TEST(DayOverviewLabels, FullHoursOnTheColumnBoundaries) {
  struct Case {
    const char* name;
    int firstColumn;
    OverviewHours hours;
    int rightEdge;
    std::vector<std::pair<int, int>> labels;  // minute, x
  };
  // Label column 100 pixels, cells 10 pixels.
  const Case cases[] = {
      {"from the start", 0, {480, 1080}, 500, {{480, 100}, {540, 220}, {600, 340}, {660, 460}}},
      {"scrolled by one column", 1, {480, 1080}, 400, {{540, 210}, {600, 330}}},
      {"start off the hour", 0, {485, 1080}, 300, {{540, 210}}},
      {"not after the end", 0, {480, 600}, 2000, {{480, 100}, {540, 220}, {600, 340}}},
      {"whole day scrolled to its end", 287 - 20, {0, 1435}, 320,
       {{1380, 100 + 10 * 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, int>> got;
    for (const HourLabel& label : hourLabels(c.firstColumn, c.hours, 100, 10, c.rightEdge))
      got.emplace_back(label.minute, label.x);
    EXPECT_EQ(got, c.labels);
  }
  EXPECT_EQ(boundaryStyleAt(600), BoundaryStyle::solid);
  EXPECT_EQ(boundaryStyleAt(615), BoundaryStyle::dashed);
  EXPECT_EQ(boundaryStyleAt(620), BoundaryStyle::dotted);
}

}  // namespace
