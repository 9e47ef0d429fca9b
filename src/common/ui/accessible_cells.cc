/*
 * Presents a painted grid widget to assistive technology as a table of cells. gridFactory makes a
 * GridInterface for a matching widget, which creates a CellInterface the first time an index is
 * asked for and keeps its registered id. A cell stores no content: name, rectangle and state are
 * read from the widget's AccessibleCells at the time of the call, so the index alone ties a cell
 * to what it shows. Cells are numbered ahead of the widget's ordinary children, and
 * notifyAccessibleCurrentCell relies on that numbering.
 */
#include "common/ui/accessible_cells.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <map>

#include "common/ui/accessible_leaf.h"

namespace {

class GridInterface;

class CellInterface : public AccessibleLeaf {
 public:
  CellInterface(GridInterface* grid, int index) : grid_(grid), index_(index) {}

  bool isValid() const override;
  QAccessibleInterface* parent() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;

  int index() const { return index_; }

 private:
  GridInterface* grid_;
  int index_;
};

class GridInterface : public QAccessibleWidget {
 public:
  GridInterface(QWidget* widget, AccessibleCells* cells)
      : QAccessibleWidget(widget, QAccessible::Table), cells_(cells) {}
  // The cells sit in Qt's registry, not in this object, and point back here without owning it, so
  // they have to be removed together with the grid.
  ~GridInterface() override {
    for (const auto& [index, id] : cellIds_) QAccessible::deleteAccessibleInterface(id);
  }

  AccessibleCells* cells() const { return cells_; }
  QWidget* gridWidget() const { return widget(); }
  int cellCount() const { return cells_->accessibleCellCount(); }

  // With 42 cells, child 42 is the widget's first ordinary child; child() subtracts the cell count
  // and indexOfChild() adds it back.
  int childCount() const override { return cellCount() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    const int count = cellCount();
    if (index < 0) return nullptr;
    if (index >= count) return QAccessibleWidget::child(index - count);
    // Handing out the registered interface again keeps one object per index; the map is mutable
    // because child() is const.
    auto found = cellIds_.find(index);
    if (found != cellIds_.end()) return QAccessible::accessibleInterface(found->second);
    auto* cell = new CellInterface(const_cast<GridInterface*>(this), index);
    cellIds_[index] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Role and parent are tested first because the static_cast is valid only for a cell that this
    // grid made.
    if (child && child->role() == QAccessible::Cell && child->parent() == this)
      return static_cast<const CellInterface*>(child)->index();
    const int own = QAccessibleWidget::indexOfChild(child);
    return own < 0 ? -1 : own + cellCount();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0, count = cellCount(); i < count; ++i)
      if (cells_->accessibleCellRect(i).contains(local)) return child(i);
    return QAccessibleWidget::childAt(x, y);
  }
  QAccessibleInterface* focusChild() const override {
    const int current = cells_->accessibleCurrentCell();
    if (widget()->hasFocus() && current >= 0 && current < cellCount()) return child(current);
    return QAccessibleWidget::focusChild();
  }

 private:
  AccessibleCells* cells_;
  mutable std::map<int, QAccessible::Id> cellIds_;
};

bool CellInterface::isValid() const {
  // A registered cell stays in the map when the count shrinks: with 35 cells left, the cell of
  // index 35 turns invalid.
  return grid_->isValid() && index_ < grid_->cellCount();
}

QAccessibleInterface* CellInterface::parent() const { return grid_; }

QString CellInterface::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return QString();
  return grid_->cells()->accessibleCellName(index_);
}

QRect CellInterface::rect() const {
  if (!isValid()) return QRect();
  const QRect local = grid_->cells()->accessibleCellRect(index_);
  return QRect(grid_->gridWidget()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State CellInterface::state() const {
  QAccessible::State state;
  state.selectable = true;
  state.focusable = true;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  if (grid_->cells()->accessibleCurrentCell() == index_) {
    state.selected = true;
    state.focused = grid_->gridWidget()->hasFocus();
  }
  // A cell lying wholly outside the widget's area, for example scrolled away, is reported as
  // invisible.
  if (!grid_->gridWidget()->rect().intersects(grid_->cells()->accessibleCellRect(index_)))
    state.invisible = true;
  return state;
}

QAccessibleInterface* gridFactory(const QString& className, QObject* object) {
  if (className != "CalendarGridControl" && className != "DayOverviewGrid") return nullptr;
  auto* widget = qobject_cast<QWidget*>(object);
  // AccessibleCells is not a QObject, so only dynamic_cast can reach it from the object.
  auto* cells = dynamic_cast<AccessibleCells*>(object);
  if (!widget || !cells) return nullptr;
  return new GridInterface(widget, cells);
}

}  // namespace

void installAccessibleCells() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(gridFactory);
}

void notifyAccessibleCurrentCell(QWidget* widget) {
  if (!QAccessible::isActive() || !widget || !widget->hasFocus()) return;
  auto* cells = dynamic_cast<AccessibleCells*>(widget);
  if (!cells || cells->accessibleCurrentCell() < 0) return;
  QAccessibleEvent event(widget, QAccessible::Focus);
  event.setChild(cells->accessibleCurrentCell());
  QAccessible::updateAccessibility(&event);
}
