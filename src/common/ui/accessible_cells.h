// Assistive technology's view of the custom-painted grids (the month grid,
// the day overview grid): the widget is a table whose children are its
// cells, each with a name that says what the cell shows (a date with its
// holiday, or an area's five minutes and whether they are booked).
//
// A grid widget implements `AccessibleCells` and calls
// `installAccessibleCells()` once; Qt's accessibility then asks the widget
// for its cells through the interface made here.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

class AccessibleCells {
 public:
  virtual ~AccessibleCells() = default;
  virtual int accessibleCellCount() const = 0;
  virtual QString accessibleCellName(int index) const = 0;
  // In the widget's own coordinates.
  virtual QRect accessibleCellRect(int index) const = 0;
  // The cell of the cursor or the current date, -1 when none.
  virtual int accessibleCurrentCell() const = 0;
};

// Registers the interface factory for widgets of these classes (by their
// class name); safe to call more than once.
void installAccessibleCells();

// Tells assistive technology that the current cell of `widget` changed.
void notifyAccessibleCurrentCell(QWidget* widget);
