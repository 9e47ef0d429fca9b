// Draws the lines of a list window with their tab stops, so that day,
// month, year, time, department and text stand in columns, and reports each
// line's tabbed width so that the list box scrolls to its widest line.
#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <vector>

// The tab stops of a list of `listKind` in pixels for `metrics`: day,
// month, year and time columns, then the text column, which lies further
// right the more the area and department column holds.
std::vector<int> listTabStops(const QFontMetrics& metrics, int listKind);

class ListLineDelegate : public QStyledItemDelegate {
 public:
  explicit ListLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  void setTabStops(std::vector<int> stops) { stops_ = std::move(stops); }
  // The width of `text` drawn with these tab stops.
  int lineWidth(const QFontMetrics& metrics, const QString& text) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<int> stops_;
};
