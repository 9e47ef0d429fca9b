/*
 * Draws one month as a grid of day cells and turns clicks and keys into changes of the calendar's
 * current date. syncWithCalendar() caches the month's day table; hit testing and the accessible
 * cells read that cache together with the shown month and year. Input handlers change the calendar
 * first, then sync, then emit the signal, so that listeners find the grid up to date. Sizes come
 * from measure(), and the drawing, cellRect() and cellAt() must agree on them.
 */
#include "calendar/ui/calendar_grid_control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include "calendar/ui/calendar_fonts.h"
#include "common/ui/help_mode.h"
#include "common/ui/palette_colours.h"
#include "common/ui/qt_text.h"

CalendarGridControl::CalendarGridControl(Calendar& calendar, bool dialogMode, QWidget* parent)
    : QWidget(parent), calendar_(calendar), dialogMode_(dialogMode) {
  // Before anything that reaches accessibility: the first interface made
  // for a widget is kept for its lifetime.
  installAccessibleCells();
  setFocusPolicy(Qt::StrongFocus);
  setFont(calendarFont());
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAccessibleName(dialogMode ? "Datum" : "Kalender");
  measure();
  // No holiday list is attached yet, so this builds only the day table. setHolidayList() forgets
  // the shown month, and the next sync fills the list.
  syncWithCalendar();
}

// Derives the cell size from the font: "MM" 16 wide and a height of 16 give cells of 24 by 21. It
// has to run again whenever the font changes, and updateGeometry() makes the layout ask for the
// new size hint.
void CalendarGridControl::measure() {
  QFontMetrics metrics(font());
  cellWidth_ = metrics.horizontalAdvance("MM") + 8;
  cellHeight_ = metrics.height() + 1 + 4;
  updateGeometry();
}

// Half a line stays free above the frame for the title: a font height of 16 puts the frame at 10
// and the heads at 14.
int CalendarGridControl::frameTop() const { return QFontMetrics(font()).height() / 2 + 2; }
int CalendarGridControl::headerTop() const { return frameTop() + 4; }

// The extra row is the weekday heads, the extra pixel the right frame line. With cells of 24 by
// 21, seven weekdays and six rows this gives 169 by 165.
QSize CalendarGridControl::sizeHint() const {
  const int width = calendar_.weekdayCount() * cellWidth_ + 1;
  const int height = headerTop() + (calendar_.gridRows() + 1) * cellHeight_ + 4;
  return QSize(width, height);
}

void CalendarGridControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) measure();
  QWidget::changeEvent(event);
}

void CalendarGridControl::syncWithCalendar() {
  int day, month, year;
  calendar_.getCurrentDate(day, month, year);
  // A shown month of 0 matches no real month, which is how forgetShownMonth() forces the rebuild.
  if (month != shownMonth_ || year != shownYear_) {
    table_ = buildMonthTable(calendar_, month, year);
    shownMonth_ = month;
    shownYear_ = year;
    if (holidayList_) {
      holidayList_->setUpdatesEnabled(false);
      holidayList_->clear();
      for (const std::string& line : holidayLines(calendar_, month, year))
        holidayList_->addItem(toQt(line));
      holidayList_->setUpdatesEnabled(true);
    }
  }
  // Needed even within the same month, because the highlighted day may have moved.
  update();
  notifyAccessibleCurrentCell(this);
}

// Walks the cells row by row and counts `index` down. The test for 0 comes first, so blank cells
// use up no index. If the 1st stands in column 3 of a seven-day week, index 0 gives row 0, column
// 3, and index 4 gives row 1, column 0. On failure the outputs stay unset.
bool CalendarGridControl::dayCell(int index, int* row, int* column) const {
  if (index < 0) return false;
  for (int r = 0; r < calendar_.gridRows(); ++r)
    for (int c = 0; c < calendar_.weekdayCount() && c < kMonthTableColumns; ++c)
      if (table_.cells[r][c] != 0 && index-- == 0) {
        *row = r;
        *column = c;
        return true;
      }
  return false;
}

// Must use the same bounds as dayCell(), so that exactly the indices 0 to count - 1 resolve to a
// cell.
int CalendarGridControl::accessibleCellCount() const {
  int count = 0;
  for (int r = 0; r < calendar_.gridRows(); ++r)
    for (int c = 0; c < calendar_.weekdayCount() && c < kMonthTableColumns; ++c)
      if (table_.cells[r][c] != 0) ++count;
  return count;
}

QString CalendarGridControl::accessibleCellName(int index) const {
  int row, column;
  if (!dayCell(index, &row, &column)) return QString();
  const int cellDay = table_.cells[row][column];
  // The cell belongs to the shown month, which may differ from the calendar's current one until
  // the next sync.
  const DayNumber value = Calendar::dayNumberOf(cellDay, shownMonth_, shownYear_);
  QString name = toQt(calendar_.weekdayNameOf(value)) + ", " + QString::number(cellDay) + ". " +
                 toQt(calendar_.monthName(shownMonth_)) + " " + QString::number(shownYear_);
  if (calendar_.isFreeDayNumber(value)) name += ", arbeitsfrei";
  const std::string holiday = calendar_.holidayNameOf(value);
  if (!holiday.empty()) name += ", " + toQt(holiday);
  return name;
}

QRect CalendarGridControl::accessibleCellRect(int index) const {
  int row, column;
  return dayCell(index, &row, &column) ? cellRect(row, column) : QRect();
}

// Gives -1 while the table still shows another month; a matching day number there would be the
// wrong date.
int CalendarGridControl::accessibleCurrentCell() const {
  int day, month, year;
  calendar_.getCurrentDate(day, month, year);
  if (month != shownMonth_ || year != shownYear_) return -1;
  for (int index = 0, row, column; dayCell(index, &row, &column); ++index)
    if (table_.cells[row][column] == day) return index;
  return -1;
}

// Row 0 lies one cell height below the heads, hence row + 1: at a head top of 14 and a height of
// 21 it starts at y 35.
QRect CalendarGridControl::cellRect(int row, int column) const {
  return QRect(column * cellWidth_, headerTop() + (row + 1) * cellHeight_, cellWidth_,
               cellHeight_);
}

bool CalendarGridControl::cellAt(const QPoint& point, int* row, int* column) const {
  const int firstRowTop = headerTop() + cellHeight_;
  // Negative offsets are refused before dividing, since integer division rounds towards zero: -5 /
  // 24 would yield column 0. A true result may still mean a blank cell, so callers test the table
  // entry for 0.
  if (point.y() < firstRowTop || point.x() < 0) return false;
  *column = point.x() / cellWidth_;
  *row = (point.y() - firstRowTop) / cellHeight_;
  return *column < kMonthTableColumns && *row < calendar_.gridRows();
}

void CalendarGridControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QColor ink = palette().color(QPalette::Text);
  const int columns = calendar_.weekdayCount();
  const int width = columns * cellWidth_;
  const int top = frameTop();
  const int bottom = headerTop() + (calendar_.gridRows() + 1) * cellHeight_;

  const bool focused = hasFocus();
  painter.setPen(QPen(ink, focused ? 3 : 1));
  // The 3-pixel focus pen reaches one pixel to either side of its line, so the frame moves in by
  // one to stay inside the control.
  const int inset = focused ? 1 : 0;
  painter.drawRect(QRect(inset, top + inset, width - 2 * inset, bottom - top - 2 * inset));
  painter.setPen(QPen(ink, 1));
  for (int k = 1; k < columns; ++k)
    painter.drawLine(k * cellWidth_, headerTop() + cellHeight_, k * cellWidth_, bottom);
  for (int k = 1; k <= calendar_.gridRows(); ++k) {
    const int y = headerTop() + k * cellHeight_;
    painter.drawLine(0, y, width, y);
  }

  int day, month, year;
  calendar_.getCurrentDate(day, month, year);
  // A paint can come after the date has moved but before the sync. It then draws from a table of
  // its own, so title and days agree, and leaves the cache alone.
  const MonthTable shown =
      (table_.month == month && table_.year == year) ? table_ : buildMonthTable(calendar_, month, year);

  // The title sits on the frame's upper edge, its background breaking the line.
  paintedTitle_ = monthTitle(calendar_, month, year);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  const QString title = toQt(paintedTitle_);
  const QFontMetrics boldMetrics(bold);
  const int titleWidth = boldMetrics.horizontalAdvance(title);
  const QRect titleRect((width - titleWidth) / 2, top - boldMetrics.height() / 2, titleWidth,
                        boldMetrics.height());
  painter.fillRect(titleRect, palette().color(QPalette::Base));
  painter.drawText(titleRect, Qt::AlignCenter, title);

  paintedHeads_ = weekdayHeads(calendar_);
  for (int column = 0; column < columns && column < static_cast<int>(paintedHeads_.size());
       ++column) {
    QRect head(column * cellWidth_, headerTop(), cellWidth_, cellHeight_);
    painter.drawText(head, Qt::AlignCenter, toQt(paintedHeads_[column]));
  }
  painter.setFont(font());

  const QColor freeInk = freeDayColour(palette());
  const QColor currentFill = palette().color(QPalette::Highlight);
  const QColor currentInk = palette().color(QPalette::HighlightedText);
  for (int row = 0; row < calendar_.gridRows(); ++row) {
    for (int column = 0; column < columns; ++column) {
      const int cellDay = shown.cells[row][column];
      if (cellDay == 0) continue;
      // Spares the left and top grid lines, which the highlight would otherwise paint over.
      QRect cell = cellRect(row, column).adjusted(1, 1, 0, 0);
      const bool current = cellDay == day;
      const bool free = calendar_.isFreeDayNumber(Calendar::dayNumberOf(cellDay, month, year));
      if (current) painter.fillRect(cell, currentFill);
      // The current day's colour wins over the free-day colour, as it must be readable on the
      // highlight.
      painter.setPen(current ? currentInk : (free ? freeInk : ink));
      painter.drawText(cell.adjusted(0, 0, -cellWidth_ / 5, 0), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(cellDay));
    }
  }
}

// In help mode the click goes to the base class and the date stays. A click on the day that is
// already current still emits the signal, unlike a key that changes nothing.
void CalendarGridControl::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || helpMode()) return QWidget::mousePressEvent(event);
  int row, column;
  if (!cellAt(event->position().toPoint(), &row, &column)) return;
  const int cellDay = table_.cells[row][column];
  if (cellDay == 0) return;
  calendar_.setCurrentDate(cellDay, shownMonth_, shownYear_);
  syncWithCalendar();
  emit dateChangedByUser();
}

// Qt delivers a normal press before the double click, so the date is already set when the dialog
// accepts. Otherwise the double click counts as a further press.
void CalendarGridControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (dialogMode_ && event->button() == Qt::LeftButton) {
    int row, column;
    if (cellAt(event->position().toPoint(), &row, &column) && table_.cells[row][column] != 0)
      return emit accepted();
  }
  mousePressEvent(event);
}

// Up and Down move by the calendar's own week length and so keep the column. Home and End go to
// the ends of the calendar's whole range, not of the month.
void CalendarGridControl::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const DayNumber before = calendar_.currentDate();
  const int week = calendar_.weekdayCount();
  switch (event->key()) {
    case Qt::Key_PageUp: calendar_.stepCurrentYears(control ? -100 : -10); break;
    case Qt::Key_PageDown: calendar_.stepCurrentYears(control ? 100 : 10); break;
    case Qt::Key_End: calendar_.setCurrentDayNumber(Calendar::lastDayNumber()); break;
    case Qt::Key_Home: calendar_.setCurrentDayNumber(Calendar::firstDayNumber()); break;
    case Qt::Key_Left:
      if (control) calendar_.stepCurrentMonth(false); else calendar_.stepCurrentDays(-1);
      break;
    case Qt::Key_Right:
      if (control) calendar_.stepCurrentMonth(true); else calendar_.stepCurrentDays(1);
      break;
    case Qt::Key_Up:
      if (control) calendar_.stepCurrentYears(-1); else calendar_.stepCurrentDays(-week);
      break;
    case Qt::Key_Down:
      if (control) calendar_.stepCurrentYears(1); else calendar_.stepCurrentDays(week);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (dialogMode_) return emit accepted();
      return event->ignore();
    case Qt::Key_Escape:
      if (dialogMode_) return emit cancelled();
      return event->ignore();
    default:
      // Left to the window and the frame (accelerators, Tab, mnemonics).
      return event->ignore();
  }
  // Comparing with the date before the key keeps a step that had no effect from being announced.
  if (calendar_.currentDate() != before) {
    syncWithCalendar();
    emit dateChangedByUser();
  }
}

// The frame's thickness shows the focus, so gaining or losing it needs a repaint.
void CalendarGridControl::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void CalendarGridControl::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}
