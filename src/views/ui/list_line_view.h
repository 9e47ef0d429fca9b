// The list box of a list window: a view of lines of one height, so that
// where a line stands, which line lies under a point and how far the view
// scrolls follow from the line's row alone. Inserting, removing or
// changing one line costs the same however many lines there are; nothing
// is laid out line by line.
//
// It scrolls by whole lines vertically and by pixels horizontally, up to
// the widest line (setContentWidth). Keys and clicks select as the item
// views do (extended selection); Left and Right do not move the cursor.
// Besides the item-view interface it answers in rows, the way the list box
// is used: count, current row, selected rows, a line's text.
#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>

class ListLineView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ListLineView(QWidget* parent = nullptr);

  void setLineHeight(int height);
  int lineHeight() const { return lineHeight_; }
  // The widest line's width: the horizontal scroll range.
  void setContentWidth(int width);

  int count() const;
  int currentRow() const;
  // As QListWidget::setCurrentRow: `command` applies to the new current row.
  void setCurrentRow(int row,
                     QItemSelectionModel::SelectionFlags command = QItemSelectionModel::SelectCurrent);
  bool isRowSelected(int row) const;
  void setRowSelected(int row, bool selected);
  QString lineText(int row) const;
  // The first line shown.
  int topRow() const;

  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void reset() override;

 private:
  // Whole lines that fit into the viewport, at least 1.
  int pageLines() const;
  int rowAtY(int y) const;

  int lineHeight_ = 16;
  int contentWidth_ = 0;
};
