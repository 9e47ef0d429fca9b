// The month grid of the calendar windows and of the date dialog: draws the
// month of the calendar's current date (title, weekday heads, day cells,
// the current day white on black) and moves the current date by click and
// by key. It keeps no date of its own; after every change it made it emits
// `dateChangedByUser`, and its owner tells the other windows.
//
// Geometry: cell width cw is the width of "MM" (plus a little air), cell
// height ch the font height + 1; the frame rectangle starts half a line
// below the top so that the title sits on its upper edge.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/month_table.h"
#include "common/ui/accessible_cells.h"

class QListWidget;

// To assistive technology the grid is a table of its day cells, each named
// with weekday, date, "arbeitsfrei" and the holiday's name.
class CalendarGridControl : public QWidget, public AccessibleCells {
  Q_OBJECT

 public:
  // `dialogMode`: Enter and a double click accept, Escape cancels (DATEDLG).
  CalendarGridControl(Calendar& calendar, bool dialogMode, QWidget* parent = nullptr);

  // The list box that shows the holiday lines of the shown month, or null.
  void setHolidayList(QListWidget* list) {
    holidayList_ = list;
    forgetShownMonth();
  }
  // Rebuilds the day table and holiday lines when the current month is not
  // the shown one, then repaints.
  void syncWithCalendar();
  // Makes the next sync rebuild the holiday lines (holidays changed).
  void forgetShownMonth() { shownMonth_ = 0; }

  int cellWidth() const { return cellWidth_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // What the last paint drew, Windows-1252; for checks.
  const std::vector<std::string>& paintedHeads() const { return paintedHeads_; }
  const MonthTable& table() const { return table_; }
  // The day-table cell (0-based row, column) at a point of the control;
  // false above the first day row or outside the cells.
  bool cellAt(const QPoint& point, int* row, int* column) const;
  QRect cellRect(int row, int column) const;

  // AccessibleCells: the day cells of the shown month in reading order.
  int accessibleCellCount() const override;
  QString accessibleCellName(int index) const override;
  QRect accessibleCellRect(int index) const override;
  int accessibleCurrentCell() const override;

 signals:
  void dateChangedByUser();
  void accepted();
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void measure();
  // The row and column of the index-th day cell; false past the last.
  bool dayCell(int index, int* row, int* column) const;
  int frameTop() const;
  int headerTop() const;

  Calendar& calendar_;
  bool dialogMode_;
  QListWidget* holidayList_ = nullptr;
  MonthTable table_;
  int shownMonth_ = 0;
  int shownYear_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  std::string paintedTitle_;
  std::vector<std::string> paintedHeads_;
};
