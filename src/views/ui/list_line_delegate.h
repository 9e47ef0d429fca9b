// Draws the lines of a list window with their tab stops, so that day,
// month, year, time, department and text stand in columns. Every line has
// the same height; the width the delegate reports is the widest line's, so
// that the view scrolls to it.
#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <vector>

// The tab stops of a list of `listKind` in pixels for `metrics`: day,
// month, year and time columns, then the text column, which lies further
// right the more the area and department column holds.
std::vector<int> listTabStops(const QFontMetrics& metrics, int listKind);

// The height of one line for `metrics`.
int listLineHeight(const QFontMetrics& metrics);

// Room left and right of the text inside a line, as it is drawn and as its
// width is measured.
inline constexpr int kListTextMargin = 3;

class ListLineDelegate : public QStyledItemDelegate {
 public:
  explicit ListLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  void setTabStops(std::vector<int> stops) { stops_ = std::move(stops); }
  void setWidth(int width) { width_ = width; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<int> stops_;
  int width_ = 0;
};
