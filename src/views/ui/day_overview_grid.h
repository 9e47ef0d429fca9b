// The scrolling grid of a day overview ("DayGrid"): one row per area, one
// column per five minutes of the working hours, the area's symbol in every
// occupied cell, the cell cursor (the cell in the selection colour while the
// grid has the focus, outlined otherwise),
// and the keys and clicks that move it.
//
// The grid owns the cells of the day; the overview window loads them and
// paints the labels around the grid from `position()`.
#pragma once

#include <QAbstractScrollArea>
#include <functional>

#include "common/ui/accessible_cells.h"
#include "views/day_overview_layout.h"

// To assistive technology the grid is a table of its five-minute cells,
// each named with its area, its time and what is booked there.
class DayOverviewGrid : public QAbstractScrollArea, public AccessibleCells {
  Q_OBJECT

 public:
  DayOverviewGrid(int cellWidth, int rowHeight, QWidget* parent);

  DayCells& cells() { return cells_; }
  const DayCells& cells() const { return cells_; }
  // New working hours and number of areas: the scroller's range follows,
  // the view and the cursor stay where they were as far as the new range
  // allows.
  void setRange(const OverviewHours& hours, int areaCount);
  const OverviewHours& hours() const { return hours_; }

  const GridPosition& position() const { return position_; }
  GridExtent extent() const;
  void setPosition(const GridPosition& position);
  // The cursor's cell in viewport pixels: filled with the selection colour
  // while the grid has the focus, outlined otherwise.
  QRect caretRect() const;
  // The rectangle of cell (column, row) of the view in viewport pixels.
  QRect cellRect(int viewColumn, int viewRow) const;

  // What a screen reader hears of a booked cell: the appointment in row
  // `row` (an area) at `minute`, or an empty text when the grid knows none.
  using CellDescriber = std::function<QString(int row, int minute)>;
  void setCellDescriber(CellDescriber describer) { describer_ = std::move(describer); }

  // AccessibleCells: row by row (areas), each over the working hours.
  int accessibleCellCount() const override;
  QString accessibleCellName(int index) const override;
  QRect accessibleCellRect(int index) const override;
  int accessibleCurrentCell() const override;

 signals:
  // Enter or a double click.
  void openRequested();
  // Tab (forward) or Shift+Tab.
  void dayStepRequested(bool forward);
  // The first visible column or row changed: the labels need repainting.
  void scrolled();
  void focusChanged(bool focused);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollBars();
  void moveCursorTo(const QPoint& point);

  int cellWidth_;
  int rowHeight_;
  OverviewHours hours_;
  int areaCount_ = 0;
  DayCells cells_;
  GridPosition position_;
  CellDescriber describer_;
};
