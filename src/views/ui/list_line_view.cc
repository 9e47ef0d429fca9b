/*
 * Shows a model's rows as lines of equal height and works out their geometry by arithmetic on
 * three values: the top row, the line height and the content width. The top row is the vertical
 * scroll bar's value, so hit testing, painting and selection depend on that bar counting lines.
 * Changes to the number of lines, their height or the widest width go through updateGeometries,
 * which sets the scroll ranges, and are followed by a repaint. Texts come from the model while
 * painting, and the delegate draws them.
 */
#include "views/ui/list_line_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "views/ui/list_line_accessible.h"

ListLineView::ListLineView(QWidget* parent) : QAbstractItemView(parent) {
  // Before anything that reaches accessibility: the first interface made
  // for a widget is kept for its lifetime.
  installAccessibleLines();
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollMode(ScrollPerPixel);
  setEditTriggers(NoEditTriggers);
  setAutoScroll(true);
}

void ListLineView::setModel(QAbstractItemModel* model) {
  // The removal handler below uses this view as its context, so the old model's connection has to
  // be cut here or its removals would still reach the view.
  if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
  QAbstractItemView::setModel(model);
  if (model) {
    // Qt has no virtual for the end of a removal; the scroll range follows it.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this] { updateGeometries(); viewport()->update(); });
  }
  updateGeometries();
}

void ListLineView::setLineHeight(int height) {
  // rowAtY, pageLines and paintEvent divide by the line height, so it must not be 0.
  lineHeight_ = std::max(height, 1);
  updateGeometries();
  viewport()->update();
}

void ListLineView::setContentWidth(int width) {
  if (width == contentWidth_) return;
  contentWidth_ = width;
  updateGeometries();
  viewport()->update();
}

int ListLineView::count() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// Gives -1 when there is no current line; callers pass that on as a row that cannot be read.
int ListLineView::currentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListLineView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  if (!model() || !selectionModel()) return;
  selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), command);
}

bool ListLineView::isRowSelected(int row) const {
  return selectionModel() && model() &&
         selectionModel()->isSelected(model()->index(row, 0, rootIndex()));
}

void ListLineView::setRowSelected(int row, bool selected) {
  if (!selectionModel() || !model()) return;
  selectionModel()->select(model()->index(row, 0, rootIndex()),
                           selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QString ListLineView::lineText(int row) const {
  return model() ? model()->index(row, 0, rootIndex()).data().toString() : QString();
}

// The bar's unit is a line, not a pixel: updateGeometries gives it a single step of 1 and a range
// in rows.
int ListLineView::topRow() const { return verticalScrollBar()->value(); }

// A viewport 100 pixels high with lines of 16 holds 6; the partly visible seventh is not counted.
int ListLineView::pageLines() const { return std::max(viewport()->height() / lineHeight_, 1); }

// With lines of 16 pixels, y = -1 gives the row just above the top one and y = -17 the row above
// that; plain division would turn -1 into the top row itself. The result can lie outside the list,
// so callers check or clamp it.
int ListLineView::rowAtY(int y) const {
  // Rounded down also above the viewport: a selection made by keys spans
  // from a line scrolled out at the top (Shift+End after a jump).
  return topRow() + (y < 0 ? -((-y + lineHeight_ - 1) / lineHeight_) : y / lineHeight_);
}

QRect ListLineView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= count()) return QRect();
  // At least as wide as the viewport, so that the highlight of a short line reaches the right
  // edge.
  const int width = std::max(contentWidth_, viewport()->width());
  return QRect(-horizontalOffset(), (index.row() - topRow()) * lineHeight_, width, lineHeight_);
}

// Scrolls vertically only; the horizontal position stays. EnsureVisible moves no further than
// needed: with rows 10 to 15 showing (a page of 6), row 18 makes the top row 13, while row 12
// changes nothing. The hints may yield a top row below 0 or past the end, which setValue limits to
// the bar's range.
void ListLineView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int page = pageLines();
  int top = topRow();
  switch (hint) {
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - page + 1; break;
    case PositionAtCenter: top = row - page / 2; break;
    case EnsureVisible:
      if (row < top) {
        top = row;
      } else if (row >= top + page) {
        top = row - page + 1;
      }
      break;
  }
  verticalScrollBar()->setValue(top);
}

QModelIndex ListLineView::indexAt(const QPoint& point) const {
  // A point below the last line gives a row past the end and so no index, rather than the last
  // line.
  const int row = rowAtY(point.y());
  if (!model() || row < 0 || row >= count()) return QModelIndex();
  return model()->index(row, 0, rootIndex());
}

QModelIndex ListLineView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = count();
  if (rows == 0) return QModelIndex();
  const int current = currentRow();
  // Without a current line the first key press goes to the first line, whichever direction it
  // asked for.
  if (current < 0) return model()->index(0, 0, rootIndex());
  // A page move is one line short of a page, so that one line stays in sight as context: 5 lines
  // for a page of 6.
  const int page = std::max(pageLines() - 1, 1);
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious: row = current - 1; break;
    case MoveDown:
    case MoveNext: row = current + 1; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MovePageUp: row = current - page; break;
    case MovePageDown: row = current + page; break;
    case MoveLeft:
    case MoveRight: break;
  }
  // Moves past either end stop at the first or last line; they do not wrap round.
  return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int ListLineView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ListLineView::verticalOffset() const { return topRow() * lineHeight_; }

// Selects whole lines by the rectangle's top and bottom alone. With top row 10 and lines of 16
// pixels, y from -20 to 40 covers rows 8 to 12, including two that are scrolled out.
void ListLineView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel() || !model()) return;
  const QRect area = rect.normalized();
  const int rows = count();
  const int first = std::max(rowAtY(area.top()), 0);
  const int last = std::min(rowAtY(area.bottom()), rows - 1);
  QItemSelection selection;
  if (first <= last)
    selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
  // Also called with an empty selection, so that a command that clears still takes effect when the
  // rectangle meets no line.
  selectionModel()->select(selection, command);
}

QRegion ListLineView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int top = topRow();
  // One row more than the whole lines, to include the line cut off at the lower edge.
  const int bottom = top + pageLines();
  const int width = std::max(contentWidth_, viewport()->width());
  for (const QItemSelectionRange& range : selection) {
    const int first = std::max(range.top(), top);
    const int last = std::min(range.bottom(), bottom);
    if (first > last) continue;
    region += QRect(-horizontalOffset(), (first - top) * lineHeight_, width,
                    (last - first + 1) * lineHeight_);
  }
  return region;
}

void ListLineView::updateGeometries() {
  const int page = pageLines();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(page);
  // The last page stays full: 100 lines with a page of 6 end at top row 94, which shows rows 94 to
  // 99.
  verticalScrollBar()->setRange(0, std::max(count() - page, 0));
  const int width = viewport()->width();
  horizontalScrollBar()->setSingleStep(std::max(fontMetrics().averageCharWidth() * 2, 1));
  horizontalScrollBar()->setPageStep(std::max(width, 1));
  horizontalScrollBar()->setRange(0, std::max(contentWidth_ - width, 0));
  QAbstractItemView::updateGeometries();
}

void ListLineView::scrollContentsBy(int dx, int dy) {
  // dy arrives in the bar's unit, lines, and is turned into pixels; dx is in pixels already.
  QAbstractItemView::scrollContentsBy(dx, dy * lineHeight_);
}

void ListLineView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  viewport()->update();
}

void ListLineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  if (current.isValid()) notifyAccessibleCurrentLine(this, current.row());
}

void ListLineView::reset() {
  QAbstractItemView::reset();
  verticalScrollBar()->setValue(0);
  updateGeometries();
  viewport()->update();
}

void ListLineView::paintEvent(QPaintEvent* event) {
  if (!model()) return;
  const int rows = count();
  const int top = topRow();
  // Only the rows touched by the exposed area are drawn: with top row 10 and lines of 16 pixels, y
  // 40 to 79 means rows 12 to 14.
  const int first = std::max(top + event->rect().top() / lineHeight_, 0);
  const int last = std::min(top + event->rect().bottom() / lineHeight_, rows - 1);
  // The lines are fetched before anything is drawn: a read that fails may
  // ask its question, and that must not happen with the painter open.
  for (int row = first; row <= last; ++row) model()->index(row, 0, rootIndex()).data();

  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex current = currentIndex();
  const bool focused = hasFocus();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    // A fresh copy for each line, so that the selected and focus flags of one line do not carry
    // over to the next.
    QStyleOptionViewItem each = option;
    each.rect = visualRect(index);
    each.state |= QStyle::State_Enabled;
    if (selectionModel() && selectionModel()->isSelected(index)) each.state |= QStyle::State_Selected;
    if (focused && index == current) each.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, each, index);
  }
}
