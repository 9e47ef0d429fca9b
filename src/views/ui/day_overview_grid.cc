// The day overview's grid: drawing, keys, clicks and the scroller.
#include "views/ui/day_overview_grid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "common/ui/frame_host.h"
#include "common/ui/help_mode.h"
#include "common/time_text.h"
#include "common/ui/qt_text.h"
#include "common/ui/symbol_glyph.h"
#include "masterdata/master_data.h"

namespace {

// Leaves `*gridKey` unset and returns false for any other key, so that keyPressEvent can go on to
// Return and F1.
bool gridKeyOf(int key, GridKey* gridKey) {
  switch (key) {
    case Qt::Key_Left: *gridKey = GridKey::left; return true;
    case Qt::Key_Right: *gridKey = GridKey::right; return true;
    case Qt::Key_Up: *gridKey = GridKey::up; return true;
    case Qt::Key_Down: *gridKey = GridKey::down; return true;
    case Qt::Key_PageUp: *gridKey = GridKey::pageUp; return true;
    case Qt::Key_PageDown: *gridKey = GridKey::pageDown; return true;
    case Qt::Key_Home: *gridKey = GridKey::home; return true;
    case Qt::Key_End: *gridKey = GridKey::end; return true;
    default: return false;
  }
}

Qt::PenStyle penStyleOf(BoundaryStyle style) {
  switch (style) {
    case BoundaryStyle::solid: return Qt::SolidLine;
    case BoundaryStyle::dashed: return Qt::DashLine;
    case BoundaryStyle::dotted: return Qt::DotLine;
  }
  // Reached only by a value outside the three enumerators.
  return Qt::SolidLine;
}

// The text of a cell: the area's symbol, control codes with their DOS
// pictures, so that an occupied cell never shows as empty.
QString symbolText(std::uint8_t symbol) { return symbolGlyph(symbol); }

}  // namespace

// Both cell sizes are raised to at least 1 because extent, moveCursorTo and paintEvent divide by
// them.
DayOverviewGrid::DayOverviewGrid(int cellWidth, int rowHeight, QWidget* parent)
    : QAbstractScrollArea(parent),
      cellWidth_(std::max(cellWidth, 1)),
      rowHeight_(std::max(rowHeight, 1)) {
  // Before anything that reaches accessibility: the first interface made
  // for a widget is kept for its lifetime.
  installAccessibleCells();
  setObjectName("DayGrid");
  setFrameStyle(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The grid is a field, like a list: the theme's Base, not its Window.
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  // The scroll bars count columns and rows, not pixels: a value of 3 means that three columns are
  // scrolled out on the left.
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  setAccessibleName("Tagesübersicht");
}

namespace {

// The grid's columns: the scroll range and the cell at the end of the hours.
int cellColumns(const OverviewHours& hours) { return overviewColumnRange(hours) + 1; }

}  // namespace

// The area count and the rows of `cells_` are set separately and may differ. Taking the smaller
// keeps every accepted index within both.
int DayOverviewGrid::accessibleCellCount() const {
  return std::min(areaCount_, cells_.rowCount()) * cellColumns(hours_);
}

// Cells are numbered row by row, as in accessibleCellRect and accessibleCurrentCell: with 100
// columns, index 314 is row 3, column 14. An index outside the grid gives an empty name, and the
// test of `columns` also guards the division.
QString DayOverviewGrid::accessibleCellName(int index) const {
  const int columns = cellColumns(hours_);
  if (index < 0 || columns <= 0 || index >= accessibleCellCount()) return QString();
  const int row = index / columns;
  const int column = index % columns;
  const int minute = hours_.start + column * kMinutesPerCell;
  const AreaList& areas = masterData().areas;
  // A row without an area record is named by its number, counted from 1.
  QString name = row < areas.count() ? toQt(areas.at(row).name) : QString::number(row + 1);
  name += ", " + toQt(formatTimeOfDay(static_cast<std::int16_t>(minute))) + " bis " +
          toQt(formatTimeOfDay(static_cast<std::int16_t>(minute + kMinutesPerCell)));
  // `cells_` counts its columns from midnight, whereas `column` counts from the start of the shown
  // hours, so the lookup goes through the minute.
  const std::uint8_t symbol = cells_.at(row, minute / kMinutesPerCell);
  if (symbol == 0 || symbol == kFreedCell) return name + ", frei";
  // The describer is optional; without one, or when it returns nothing, the cell is just called
  // occupied.
  const QString appointment = describer_ ? describer_(row, minute) : QString();
  return name + (appointment.isEmpty() ? QStringLiteral(", belegt")
                                       : QStringLiteral(", belegt: ") + appointment);
}

// The rectangle is not clipped: a cell scrolled out to the left or above gets negative viewport
// coordinates.
QRect DayOverviewGrid::accessibleCellRect(int index) const {
  const int columns = cellColumns(hours_);
  if (index < 0 || columns <= 0 || index >= accessibleCellCount()) return QRect();
  const QRect inViewport = cellRect(index % columns - position_.firstColumn,
                                    index / columns - position_.firstRow);
  // cellRect works in viewport coordinates; the shift turns them into those of the whole widget.
  return inViewport.translated(viewport()->geometry().topLeft());
}

// The cursor is stored relative to the first visible cell, so the scroll position is added: first
// row 2 and cursor row 1 give row 3. The result is -1 when that cell has no index, for instance
// when there are no areas.
int DayOverviewGrid::accessibleCurrentCell() const {
  const int columns = cellColumns(hours_);
  const int row = position_.firstRow + position_.cursorRow;
  const int column = position_.firstColumn + position_.cursorColumn;
  if (row >= std::min(areaCount_, cells_.rowCount()) || column >= columns) return -1;
  return row * columns + column;
}

GridExtent DayOverviewGrid::extent() const {
  GridExtent e;
  // This is one less than the number of columns, as cellColumns adds the cell at the end of the
  // hours.
  e.columns = overviewColumnRange(hours_);
  e.rows = areaCount_;
  // Whole cells only: a viewport 205 pixels wide with cells of 20 gives 10, and one narrower than
  // a cell gives 0.
  e.pageColumns = viewport()->width() / cellWidth_;
  e.pageRows = viewport()->height() / rowHeight_;
  return e;
}

void DayOverviewGrid::setRange(const OverviewHours& hours, int areaCount) {
  hours_ = hours;
  areaCount_ = std::max(areaCount, 0);
  updateScrollBars();
  // setPosition repaints only when the position changes, but new hours alter the picture even with
  // the cursor in the same place.
  viewport()->update();
}

void DayOverviewGrid::updateScrollBars() {
  const GridExtent e = extent();
  // Computed before the ranges change: a shrinking range can move a scroll bar's value, and
  // scrollContentsBy would then overwrite the scroll part of `position_`.
  const GridPosition fitted = fitToExtent(position_, e);
  horizontalScrollBar()->setRange(0, lastFirstColumn(e));
  horizontalScrollBar()->setPageStep(std::max(e.pageColumns, 1));
  verticalScrollBar()->setRange(0, lastFirstRow(e));
  verticalScrollBar()->setPageStep(std::max(e.pageRows, 1));
  setPosition(fitted);
}

// Keys, clicks and changes of range or size all move the cursor through here. Callers pass a
// position already fitted to the extent; only its scroll part is limited here, by the scroll bars'
// ranges.
void DayOverviewGrid::setPosition(const GridPosition& position) {
  // Kept from before the setValue calls, which can already change `position_` through
  // scrollContentsBy.
  const GridPosition before = position_;
  position_.cursorColumn = position.cursorColumn;
  position_.cursorRow = position.cursorRow;
  // The scroll bars hold the scroll position; scrollContentsBy takes it
  // over from them.
  horizontalScrollBar()->setValue(position.firstColumn);
  verticalScrollBar()->setValue(position.firstRow);
  // Read back because a scroll bar limits the value to its range.
  position_.firstColumn = horizontalScrollBar()->value();
  position_.firstRow = verticalScrollBar()->value();
  if (!(before == position_)) {
    viewport()->update();
    notifyAccessibleCurrentCell(this);
  }
}

// The distances are not needed, as the scroll bars already hold the new values. The cursor keeps
// its place in the window and so comes to mark another cell. When setPosition moves both bars this
// runs twice, the first time with the old first row.
void DayOverviewGrid::scrollContentsBy(int, int) {
  position_.firstColumn = horizontalScrollBar()->value();
  position_.firstRow = verticalScrollBar()->value();
  viewport()->update();
  emit scrolled();
}

QRect DayOverviewGrid::cellRect(int viewColumn, int viewRow) const {
  return QRect(viewColumn * cellWidth_, viewRow * rowHeight_, cellWidth_, rowHeight_);
}

QRect DayOverviewGrid::caretRect() const {
  return cellRect(position_.cursorColumn, position_.cursorRow);
}

bool DayOverviewGrid::event(QEvent* event) {
  // Tab steps the day here; it must not reach the focus chain.
  if (event->type() == QEvent::KeyPress) {
    // Caught here because QWidget::event uses Tab to move the focus before keyPressEvent would see
    // it.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both step back.
      const bool back =
          key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      emit dayStepRequested(!back);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void DayOverviewGrid::keyPressEvent(QKeyEvent* event) {
  GridKey key;
  if (gridKeyOf(event->key(), &key)) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    setPosition(moveInGrid(position_, extent(), key, control));
    // The base class must not see these keys, or it would scroll by them as well.
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit openRequested();
      return;
    case Qt::Key_F1:
      if (FrameHost* host = frameHost()) {
        host->clientKey(Qt::Key_F1, event->modifiers());
        return;
      }
      break;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Takes a point in viewport coordinates. With cells 20 wide, x = 205 gives view column 10. Points
// left of or above the viewport count as 0, and fitToExtent brings back a click beyond the last
// column or row.
void DayOverviewGrid::moveCursorTo(const QPoint& point) {
  GridPosition p = position_;
  p.cursorColumn = std::max(point.x(), 0) / cellWidth_;
  p.cursorRow = std::max(point.y(), 0) / rowHeight_;
  setPosition(fitToExtent(p, extent()));
}

void DayOverviewGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !helpMode()) moveCursorTo(event->position().toPoint());
  QAbstractScrollArea::mousePressEvent(event);
}

void DayOverviewGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !helpMode()) {
    // The cursor moves first, so that whoever handles openRequested finds it on the clicked cell.
    moveCursorTo(event->position().toPoint());
    emit openRequested();
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void DayOverviewGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The cursor is painted filled with the focus and as an outline without it.
  viewport()->update();
  emit focusChanged(true);
}

void DayOverviewGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
  // An opening menu takes the keyboard only for a moment; the view
  // commands stay enabled under it.
  if (event->reason() != Qt::PopupFocusReason) emit focusChanged(false);
}

void DayOverviewGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The page sizes, and with them the scroll ranges, depend on the viewport's size.
  updateScrollBars();
}

void DayOverviewGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QColor ink = palette().color(QPalette::Text);
  const int width = viewport()->width();
  const int height = viewport()->height();

  const int firstMinute = position_.firstColumn * kMinutesPerCell + hours_.start;
  // The end is included, so that the boundary closing the last hour is drawn too.
  for (int minute = firstMinute, x = 0; minute <= hours_.end && x < width;
       minute += kMinutesPerCell, x += cellWidth_) {
    painter.setPen(QPen(ink, 1, penStyleOf(boundaryStyleAt(minute))));
    painter.drawLine(x, 0, x, height);
  }

  // The cursor's cell in the theme's selection colour while the grid has
  // the focus (a thin bar across a cell five minutes wide was easily lost),
  // and its outline otherwise, so that the place stays in sight.
  const QRect cursor = caretRect();
  if (hasFocus()) {
    // The left pixel column is spared to keep the boundary line visible.
    painter.fillRect(cursor.adjusted(1, 0, 0, 0), palette().color(QPalette::Highlight));
  } else {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(cursor.adjusted(1, 1, -1, -1));
  }

  painter.setPen(ink);
  // Counted from midnight, as `cells_` is: with cells of five minutes, a start at minute 480 and
  // 12 columns scrolled out, this is 12 + 96 = 108.
  const int firstCell = position_.firstColumn + hours_.start / kMinutesPerCell;
  // The extra row is the one cut off at the lower edge.
  const int lastRow = std::min(cells_.rowCount(), position_.firstRow + height / rowHeight_ + 1);
  for (int row = position_.firstRow; row < lastRow; ++row) {
    const int y = (row - position_.firstRow) * rowHeight_;
    for (int cell = firstCell, x = 0; cell < kCellsPerDay && x < width;
         ++cell, x += cellWidth_) {
      const std::uint8_t symbol = cells_.at(row, cell);
      if (symbol == 0) continue;
      const QRect box(x + 1, y, cellWidth_, rowHeight_);
      // The box lies one pixel right of its cell and so never fits wholly inside the cursor; its
      // centre is tested instead.
      const bool underCursor = hasFocus() && cursor.contains(box.center());
      if (underCursor) painter.setPen(palette().color(QPalette::HighlightedText));
      painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, symbolText(symbol));
      // The pen is set once before the loops, so the following symbols need it restored.
      if (underCursor) painter.setPen(ink);
    }
  }
}
