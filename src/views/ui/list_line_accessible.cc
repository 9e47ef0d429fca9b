/*
 * Presents a list view to assistive technology as a list whose children are its lines, followed by
 * the widget's own children such as scroll bars. Qt asks the installed factory for an interface
 * when it meets a view; that list interface then makes line items on demand and keeps them by row.
 * Each item holds a persistent index, so it can tell which row its line has now. Focus changes are
 * announced by row number, which works because the lines come first among the children.
 */
#include "views/ui/list_line_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <map>

#include "common/ui/accessible_leaf.h"

namespace {

// Items made for rows a screen reader visited; beyond this many they are
// all made afresh, so that walking a list of a million lines stays bounded.
constexpr std::size_t kKeptItems = 4096;

class LinesInterface;

// Stands for one line without owning any of its data; text, place and state are read from the view
// at each call. Once the line is removed its index turns invalid and the item reports itself as
// invalid.
class LineInterface : public AccessibleLeaf, public QAccessibleActionInterface {
 public:
  LineInterface(LinesInterface* list, const QPersistentModelIndex& index)
      : list_(list), index_(index) {}

  bool isValid() const override;
  QAccessibleInterface* parent() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  // The cast matters: the action interface is a second base class, so its address differs from
  // that of the object, and a void pointer would lose the adjustment.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  // QAccessibleActionInterface: pressing a line makes it the current and only selected one.
  QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int row() const { return index_.isValid() ? index_.row() : -1; }

 private:
  QAbstractItemView* view() const;

  // Not owned. The list deletes its items in its destructor, so this pointer does not outlive its
  // target.
  LinesInterface* list_;
  QPersistentModelIndex index_;
};

// Keeps the items it has made in items_, by the row they were asked for, and deletes them when it
// goes itself.
class LinesInterface : public QAccessibleWidget {
 public:
  explicit LinesInterface(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}
  ~LinesInterface() override { forgetItems(); }

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
  int lineCount() const {
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
  }

  // The lines first, then the scroll bars and whatever else the widget has.
  int childCount() const override { return lineCount() + QAccessibleWidget::childCount(); }
  // Indexes below lineCount() are lines, the rest are passed on less that count. A kept item is
  // reused only while its line is still at that row: after an insertion at the top, the item kept
  // under 5 reports row 6, so it is deleted and a new one made for row 5.
  QAccessibleInterface* child(int index) const override {
    const int lines = lineCount();
    if (index < 0) return nullptr;
    if (index >= lines) return QAccessibleWidget::child(index - lines);
    auto found = items_.find(index);
    if (found != items_.end()) {
      auto* item = static_cast<LineInterface*>(QAccessible::accessibleInterface(found->second));
      // Rows move as lines come and go; an item follows its line.
      if (item && item->row() == index) return item;
      if (item) QAccessible::deleteAccessibleInterface(found->second);
      items_.erase(found);
    }
    // Drops all kept items at once, so a pointer from an earlier call of child() must not be held
    // across later ones.
    if (items_.size() >= kKeptItems) forgetItems();
    const QModelIndex modelIndex = view()->model()->index(index, 0, view()->rootIndex());
    auto* item = new LineInterface(const_cast<LinesInterface*>(this), modelIndex);
    // Registering hands the item to Qt's cache. The id is kept rather than the pointer, because
    // looking up an id whose interface has gone gives null instead of a dangling address.
    items_[index] = QAccessible::registerAccessibleInterface(item);
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Role and parent together show that the child is one of this list's items, which the cast
    // below relies on.
    if (child && child->role() == QAccessible::ListItem && child->parent() == this)
      return static_cast<const LineInterface*>(child)->row();
    const int own = QAccessibleWidget::indexOfChild(child);
    // The reverse of the shift in child(): with 100 lines, the widget's own child 0 has index 100.
    return own < 0 ? -1 : own + lineCount();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    // The point must also lie within the viewport, so that a place over a scroll bar goes to the
    // widget's own children.
    if (index.isValid() && view()->viewport()->rect().contains(local)) return child(index.row());
    return QAccessibleWidget::childAt(x, y);
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    // The focus is reported on the current line, not on the list as a whole, so that a reader
    // speaks the line.
    if (view()->hasFocus() && current.isValid()) return child(current.row());
    return QAccessibleWidget::focusChild();
  }
  // Without a name of its own the list is named as the window it shows.
  QString text(QAccessible::Text t) const override {
    QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty()) return own;
    for (QWidget* w = widget()->parentWidget(); w; w = w->parentWidget())
      if (!w->windowTitle().isEmpty()) return w->windowTitle();
    return own;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
    s.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return s;
  }

 private:
  // Ids whose interface Qt has already removed are skipped. It is const because child() calls it,
  // hence the mutable map.
  void forgetItems() const {
    for (const auto& [row, id] : items_)
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
  }

  mutable std::map<int, QAccessible::Id> items_;
};

QAbstractItemView* LineInterface::view() const { return list_->view(); }

bool LineInterface::isValid() const { return list_->isValid() && index_.isValid(); }

QAccessibleInterface* LineInterface::parent() const { return list_; }

QString LineInterface::text(QAccessible::Text t) const {
  if (!isValid()) return QString();
  if (t == QAccessible::Name) return accessibleLineName(index_.data(Qt::DisplayRole).toString());
  return QString();
}

QRect LineInterface::rect() const {
  if (!isValid()) return QRect();
  // visualRect() is relative to the viewport, while accessibility wants screen coordinates.
  const QRect local = view()->visualRect(index_);
  return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State LineInterface::state() const {
  QAccessible::State s;
  s.selectable = true;
  s.focusable = true;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  if (view()->selectionModel() && view()->selectionModel()->isSelected(index_)) s.selected = true;
  if (view()->currentIndex() == index_) s.focused = view()->hasFocus();
  // A line scrolled out of view stays a valid child but is marked as invisible and off screen.
  if (!view()->viewport()->rect().intersects(view()->visualRect(index_))) {
    s.invisible = true;
    s.offscreen = true;
  }
  return s;
}

// Both actions make the line current. Pressing also replaces the selection, while toggling flips
// this line and leaves the others as they are.
void LineInterface::doAction(const QString& name) {
  if (!isValid() || !view()->selectionModel()) return;
  if (name == pressAction()) {
    view()->selectionModel()->setCurrentIndex(index_, QItemSelectionModel::ClearAndSelect);
  } else if (name == toggleAction()) {
    view()->selectionModel()->setCurrentIndex(index_, QItemSelectionModel::Toggle);
  }
}

// Called by Qt for objects of many classes; null for the others lets it go on to its remaining
// factories.
QAccessibleInterface* linesFactory(const QString& className, QObject* object) {
  if (className != "ListLineView") return nullptr;
  auto* view = qobject_cast<QAbstractItemView*>(object);
  return view ? new LinesInterface(view) : nullptr;
}

}  // namespace

// Joins the tab-separated columns with single spaces and leaves out blank ones, so "08:00", an
// empty column and " Text " are read as "08:00 Text".
QString accessibleLineName(const QString& text) {
  QStringList columns;
  for (const QString& column : text.split('\t')) {
    const QString trimmed = column.trimmed();
    if (!trimmed.isEmpty()) columns << trimmed;
  }
  return columns.join(' ');
}

void installAccessibleLines() {
  // Further calls do nothing, so the factory is installed once however many callers ask.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(linesFactory);
}

void notifyAccessibleCurrentLine(QAbstractItemView* view, int row) {
  // Nothing is sent without an active assistive client, or while the view lacks the focus, since
  // the event claims the focus for the line.
  if (!QAccessible::isActive() || !view || row < 0 || !view->hasFocus()) return;
  QAccessibleEvent event(view, QAccessible::Focus);
  // The row serves directly as the child index, so child() must keep the lines ahead of the other
  // children.
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
}
