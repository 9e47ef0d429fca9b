// The computations behind the day overview: the working hours that bound
// the day shown, the five-minute cells each appointment occupies, where the
// cursor and the view go for each key, which cell the cursor names, the
// style of each column line and where the hour labels stand. The window
// only draws what these give.
//
// Positions are in cells: a column is five minutes, a row is one area. The
// view's first column and row are the scroll position; the cursor is held
// relative to the view, so scrolling leaves it at the same place on screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "calendar/calendar.h"
#include "masterdata/master_list.h"
#include "settings/settings.h"
#include "store/appointment_record.h"

constexpr int kMinutesPerCell = 5;
constexpr int kCellsPerDay = 288;  // 24 hours x 12
constexpr int kCellsPerHour = 12;
constexpr std::uint8_t kFreedCell = ' ';

// The first and last minute a day overview shows.
struct OverviewHours {
  std::int16_t start = 0;
  std::int16_t end = 1435;
};

// The working-hours pair of the day (free day, first weekend day, workday);
// equal beginning and end stand for the whole day, and an end of 1440 shows
// as 1435, the start of the last cell. Values outside the day or off the
// five-minute raster, and an end before the beginning (a hand-edited
// settings file), are brought into the day and onto the raster (an end
// before the beginning shows the whole day), so the grid never runs
// backwards or beyond midnight.
OverviewHours overviewHoursOf(const Calendar& calendar, const WorkingHours& hours, DayNumber day);

// The number of columns the view can scroll over: (end - start) / 5.
int overviewColumnRange(const OverviewHours& hours);

// The cells of one day, one row per area in the order of the area list.
// A cell holds 0 (not occupied since the day was loaded), the occupying
// area's symbol, or a blank (occupied before, free now). Each cell also
// counts the appointments that cover it, so that removing one of two
// overlapping appointments leaves the other's cells marked.
class DayCells {
 public:
  // `rows` rows, every cell 0.
  void reset(int rows);
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // 0 for a cell outside the grid.
  std::uint8_t at(int row, int cell) const;

  // The appointment's cells in the row of its area get the area's symbol.
  // Nothing happens for an appointment without a time of day or of an area
  // not in `areas`. False when nothing was marked.
  bool mark(const AreaList& areas, const Appointment& appointment);
  // The appointment's cells that no other appointment still covers become
  // blank. False when nothing was touched.
  bool clear(const AreaList& areas, const Appointment& appointment);

 private:
  struct Row {
    std::array<std::uint8_t, kCellsPerDay> symbol{};
    std::array<std::uint16_t, kCellsPerDay> count{};
  };
  bool change(const AreaList& areas, const Appointment& appointment, bool marking);

  std::vector<Row> rows_;
};

// The cells an appointment starting at `startTime` for `duration` minutes
// covers, within 0..287: [*first, *last]. False when it covers none (no
// time of day, no duration, or entirely outside the day).
bool coveredCells(std::int16_t startTime, std::int16_t duration, int* first, int* last);

// The keys the grid moves by.
enum class GridKey { left, right, up, down, pageUp, pageDown, home, end };

// What the scroller spans and how much of it the window shows.
struct GridExtent {
  int columns = 0;      // horizontal range of the scroller
  int rows = 0;         // vertical range: the number of areas
  int pageColumns = 0;  // whole columns that fit into the grid
  int pageRows = 0;     // whole rows that fit into the grid
};

struct GridPosition {
  int firstColumn = 0;  // scroll position
  int firstRow = 0;
  int cursorColumn = 0;  // cursor, relative to the view
  int cursorRow = 0;
};

inline bool operator==(const GridPosition& a, const GridPosition& b) {
  return a.firstColumn == b.firstColumn && a.firstRow == b.firstRow &&
         a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow;
}

// The furthest scroll positions: the range less the page, at least 0.
int lastFirstColumn(const GridExtent& extent);
int lastFirstRow(const GridExtent& extent);

// Where `key` (with or without Ctrl) takes the view and the cursor.
// Scrolling never goes beyond the scroller's range; the cursor never leaves
// 0..page.
GridPosition moveInGrid(const GridPosition& position, const GridExtent& extent, GridKey key,
                        bool control);
// The same position after the window changed size: the scroll position
// stays within the new range and the cursor within the new page.
GridPosition fitToExtent(const GridPosition& position, const GridExtent& extent);

// The cell under the cursor: its first minute and the area row.
struct CursorCell {
  std::int16_t minute = 0;
  int row = 0;
};
// False when the cell lies right of the working hours or below the last
// area.
bool cellUnderCursor(const GridPosition& position, const OverviewHours& hours, int areaCount,
                     CursorCell* cell);

// The line drawn at a column boundary of `minute`.
enum class BoundaryStyle { solid, dashed, dotted };
BoundaryStyle boundaryStyleAt(int minute);

// One time label of the top band: the full hour, and the x of the column
// boundary it is centred on, in the window's pixels.
struct HourLabel {
  std::int16_t minute = 0;
  int x = 0;
};
// The labels from the first full hour at or after the first visible column,
// every hour while the hour is not after the end of the working hours and
// the label's x less three cells lies left of `rightEdge`.
std::vector<HourLabel> hourLabels(int firstColumn, const OverviewHours& hours, int labelWidth,
                                  int cellWidth, int rightEdge);
