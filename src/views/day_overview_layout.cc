// The day overview's cell arithmetic (see the header).
#include "views/day_overview_layout.h"

#include <algorithm>

#include "scheduling/working_hours.h"

namespace {

constexpr int kMinutesPerDay = 1440;
// 1440 - 5 = 1435, the minute at which cell 287 begins.
constexpr int kLastCellMinute = kMinutesPerDay - kMinutesPerCell;

// The upper bound is 1440, not 1439, because an end at midnight is a valid setting that
// overviewHoursOf handles by itself.
int clampMinute(int minute) { return std::clamp(minute, 0, kMinutesPerDay); }

}  // namespace

// The steps depend on their order: clamp to the day, replace an empty or reversed span by the
// whole day, lower an end of 1440, then round down to five minutes. Hours of 483 to 1022 come out
// as 480 to 1020.
OverviewHours overviewHoursOf(const Calendar& calendar, const WorkingHours& hours,
                              DayNumber day) {
  int start = clampMinute(workStartOf(calendar, hours, day));
  int end = clampMinute(workEndOf(calendar, hours, day));
  // An end before the beginning can only come from a damaged settings
  // file; the whole day is the one reading that hides nothing.
  if (start == end || start > end) {
    start = 0;
    end = kMinutesPerDay;
  }
  // 1440 is already on the raster, so the rounding below would leave it, and the grid would get a
  // column 288 beyond the last cell.
  if (end == kMinutesPerDay) end = kLastCellMinute;
  // The grid's columns start on the five-minute raster.
  start -= start % kMinutesPerCell;
  end -= end % kMinutesPerCell;
  OverviewHours result;
  result.start = static_cast<std::int16_t>(start);
  result.end = static_cast<std::int16_t>(end);
  return result;
}

// This is the distance between the first and the last column, not their count: 480 to 1020 gives
// 108, while the column starting at 1020 is still shown as the 109th.
int overviewColumnRange(const OverviewHours& hours) {
  return std::max(0, (hours.end - hours.start) / kMinutesPerCell);
}

// Start and duration are each rounded down to whole cells: start 547 for 33 minutes gives from =
// 109 and six cells, so 109 to 114. A duration under five minutes covers nothing. On false, the
// outputs stay unwritten.
bool coveredCells(std::int16_t startTime, std::int16_t duration, int* first, int* last) {
  if (startTime < 0 || duration < kMinutesPerCell) return false;
  const int from = startTime / kMinutesPerCell;
  // An appointment running past midnight is cut at the last cell: start 1430 for 60 minutes would
  // reach cell 297 and ends at 287.
  const int to = std::min(from + duration / kMinutesPerCell - 1, kCellsPerDay - 1);
  if (from >= kCellsPerDay || to < from) return false;
  *first = from;
  *last = to;
  return true;
}

void DayCells::reset(int rows) { rows_.assign(static_cast<std::size_t>(std::max(rows, 0)), Row{}); }

std::uint8_t DayCells::at(int row, int cell) const {
  if (row < 0 || row >= rowCount() || cell < 0 || cell >= kCellsPerDay) return 0;
  return rows_[static_cast<std::size_t>(row)].symbol[static_cast<std::size_t>(cell)];
}

bool DayCells::mark(const AreaList& areas, const Appointment& appointment) {
  return change(areas, appointment, true);
}

bool DayCells::clear(const AreaList& areas, const Appointment& appointment) {
  return change(areas, appointment, false);
}

// Shared by mark() and clear(), so both work out the same cells. The counts stay right only if an
// appointment is cleared with the area, start and duration it was marked with; after a change,
// clear the old version and mark the new one.
bool DayCells::change(const AreaList& areas, const Appointment& appointment, bool marking) {
  const AppointmentRecord& r = appointment.record;
  int first = 0, last = 0;
  if (!coveredCells(r.startTime, r.duration, &first, &last)) return false;
  const int row = areas.indexOf(r.area);
  // Also catches an area list that has grown since reset(), where the index lies beyond the rows
  // held here.
  if (row < 0 || row >= rowCount()) return false;
  Row& cells = rows_[static_cast<std::size_t>(row)];
  const std::uint8_t symbol = symbolOf(areas, r.area);
  for (int i = first; i <= last; ++i) {
    const auto cell = static_cast<std::size_t>(i);
    if (marking) {
      // The count stops at 65535, since wrapping to 0 would make an occupied cell look free to the
      // next clear().
      if (cells.count[cell] < 0xFFFF) ++cells.count[cell];
      cells.symbol[cell] = symbol;
    } else {
      if (cells.count[cell] > 0) --cells.count[cell];
      // With appointments at 540 and 570, each 60 minutes long, clearing the first blanks cells
      // 108 to 113, while 114 to 119 drop to a count of 1 and keep their symbol.
      if (cells.count[cell] == 0) cells.symbol[cell] = kFreedCell;
    }
  }
  return true;
}

int lastFirstColumn(const GridExtent& extent) {
  return std::max(0, extent.columns - extent.pageColumns);
}

int lastFirstRow(const GridExtent& extent) { return std::max(0, extent.rows - extent.pageRows); }

// The cursor may equal the page size, one past the last whole column. With 108 columns and a page
// of 40, the view scrolls to 68 at most, and only cursor column 40 then reaches column 108, the
// one at the end of the hours.
GridPosition fitToExtent(const GridPosition& position, const GridExtent& extent) {
  GridPosition p = position;
  p.firstColumn = std::clamp(p.firstColumn, 0, lastFirstColumn(extent));
  p.firstRow = std::clamp(p.firstRow, 0, lastFirstRow(extent));
  p.cursorColumn = std::clamp(p.cursorColumn, 0, std::max(extent.pageColumns, 0));
  p.cursorRow = std::clamp(p.cursorRow, 0, std::max(extent.pageRows, 0));
  return p;
}

// The cases move freely and may overshoot; the final fitToExtent() brings the result back into
// range. An arrow key moves the cursor until it stands at the edge of the page, then scrolls by
// one. With Ctrl it scrolls a whole page and leaves the cursor in place on the screen.
GridPosition moveInGrid(const GridPosition& position, const GridExtent& extent, GridKey key,
                        bool control) {
  GridPosition p = position;
  const int pageColumns = std::max(extent.pageColumns, 0);
  const int pageRows = std::max(extent.pageRows, 0);
  switch (key) {
    case GridKey::right:
      if (control)
        p.firstColumn += pageColumns;
      else if (p.cursorColumn >= pageColumns)
        ++p.firstColumn;
      else
        ++p.cursorColumn;
      break;
    case GridKey::left:
      if (control)
        p.firstColumn -= pageColumns;
      else if (p.cursorColumn <= 0)
        --p.firstColumn;
      else
        --p.cursorColumn;
      break;
    case GridKey::down:
      if (control)
        p.firstRow += pageRows;
      else if (p.cursorRow >= pageRows)
        ++p.firstRow;
      else
        ++p.cursorRow;
      break;
    case GridKey::up:
      if (control)
        p.firstRow -= pageRows;
      else if (p.cursorRow <= 0)
        --p.firstRow;
      else
        --p.cursorRow;
      break;
    case GridKey::pageDown:
      // Ctrl scrolls to the last row and keeps the columns in view.
      p.firstRow = control ? lastFirstRow(extent) : p.firstRow + pageRows;
      break;
    case GridKey::pageUp:
      p.firstRow = control ? 0 : p.firstRow - pageRows;
      break;
    // Without Ctrl, Home and End move only the cursor within the visible page; with Ctrl the view
    // also goes to the corner of the whole range.
    case GridKey::home:
      p.cursorColumn = 0;
      p.cursorRow = 0;
      if (control) {
        p.firstColumn = 0;
        p.firstRow = 0;
      }
      break;
    case GridKey::end:
      p.cursorColumn = pageColumns;
      p.cursorRow = pageRows;
      if (control) {
        p.firstColumn = lastFirstColumn(extent);
        p.firstRow = lastFirstRow(extent);
      }
      break;
  }
  return fitToExtent(p, extent);
}

bool cellUnderCursor(const GridPosition& position, const OverviewHours& hours, int areaCount,
                     CursorCell* cell) {
  // Cursor, scroll position and start of the hours add up as columns: 40 + 68 + 480 / 5 = 204,
  // times five is minute 1020. With an end of 1020 this cell still counts, as the comparison below
  // includes the end.
  const int minute =
      (position.cursorColumn + position.firstColumn + hours.start / kMinutesPerCell) *
      kMinutesPerCell;
  if (minute > hours.end) return false;
  const int row = position.cursorRow + position.firstRow;
  if (row < 0 || row >= areaCount) return false;
  cell->minute = static_cast<std::int16_t>(minute);
  cell->row = row;
  return true;
}

// The hour test comes first because full hours are also multiples of 15. So 600 is solid, 615
// dashed and 620 dotted.
BoundaryStyle boundaryStyleAt(int minute) {
  if (minute % 60 == 0) return BoundaryStyle::solid;
  if (minute % 15 == 0) return BoundaryStyle::dashed;
  return BoundaryStyle::dotted;
}

std::vector<HourLabel> hourLabels(int firstColumn, const OverviewHours& hours, int labelWidth,
                                  int cellWidth, int rightEdge) {
  std::vector<HourLabel> labels;
  // Column 3 of a day starting at 480 is minute 495. Rounding up gives 540, nine cells further, so
  // with a label width of 100 and cells of 8 pixels the first x is 172. A minute already on the
  // hour stays as it is.
  const int firstMinute = firstColumn * kMinutesPerCell + hours.start;
  int minute = (firstMinute + 59) / 60 * 60;
  int x = labelWidth + cellWidth * ((minute - firstMinute) / kMinutesPerCell);
  // A label is centred on x, so one whose centre lies just past the right edge is still included
  // for its left part.
  while (minute <= hours.end && x - 3 * cellWidth < rightEdge) {
    labels.push_back(HourLabel{static_cast<std::int16_t>(minute), x});
    minute += 60;
    x += kCellsPerHour * cellWidth;
  }
  return labels;
}
