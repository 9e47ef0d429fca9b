/*
 * Gives assistive technology a menu command's name and key as two separate texts, both cut from
 * the action's text at the tab. menuItemFactory accepts plain commands only, and MenuItemInterface
 * then looks up the action's menu afresh in each call that needs it, because position and
 * highlight belong to the menu. It keeps nothing but a guarded pointer to the action, so an action
 * that was deleted or sits in no menu reads as invalid.
 */
#include "common/ui/accessible_menu_items.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// An action can be attached to several objects, such as a toolbar and a menu; the first QMenu
// found counts, and null means there is none.
QMenu* menuOf(QAction* action) {
  for (QObject* object : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(object)) return menu;
  return nullptr;
}

class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit MenuItemInterface(QAction* action) : action_(action) {}

  bool isValid() const override { return action_ && menuOf(action_); }
  QObject* object() const override { return action_; }
  QAccessibleInterface* parent() const override {
    QMenu* menu = action_ ? menuOf(action_) : nullptr;
    return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!action_) return QString();
    switch (t) {
      case QAccessible::Name: return menuItemName(action_->text());
      case QAccessible::Accelerator: return menuItemKey(action_->text());
      default: return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QMenu* menu = action_ ? menuOf(action_) : nullptr;
    if (!menu) return QRect();
    const QRect local = menu->actionGeometry(action_);
    return QRect(menu->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::MenuItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    QMenu* menu = action_ ? menuOf(action_) : nullptr;
    if (!menu) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    if (!action_->isEnabled()) s.disabled = true;
    if (action_->isCheckable()) {
      s.checkable = true;
      s.checked = action_->isChecked();
    }
    if (!menu->isVisible() || !action_->isVisible()) s.invisible = true;
    if (menu->activeAction() == action_) {
      s.focused = true;
      s.hotTracked = true;
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // Qt asks here for the action interface; without this answer it would not reach doAction or
    // the key bindings.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && action_ && action_->isEnabled()) action_->trigger();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name != pressAction() || !action_) return {};
    const QString key = menuItemKey(action_->text());
    return key.isEmpty() ? QStringList() : QStringList{key};
  }

 private:
  // Turns null when the action is deleted, which is why the methods test it before use.
  QPointer<QAction> action_;
};

QAccessibleInterface* menuItemFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QAction")) return nullptr;
  auto* action = qobject_cast<QAction*>(object);
  // Submenu titles and separators are turned down even if their text has a tab; null leaves them
  // to Qt's own interfaces.
  if (!action || action->menu() || action->isSeparator() || !action->text().contains('\t'))
    return nullptr;
  return new MenuItemInterface(action);
}

}  // namespace

// Each marker is dropped and the character after it kept unexamined, so a doubled "&&" yields one
// "&": "S&&P &Neu\tF2" gives "S&P Neu". A single "&" at the very end has nothing to mark and
// stays.
QString menuItemName(const QString& text) {
  QString name = text.section('\t', 0, 0);
  QString plain;
  for (int i = 0; i < name.size(); ++i) {
    if (name[i] == '&' && i + 1 < name.size()) ++i;
    plain += name[i];
  }
  return plain;
}

QString menuItemKey(const QString& text) {
  const int tab = text.indexOf('\t');
  return tab < 0 ? QString() : text.mid(tab + 1);
}

void installAccessibleMenuItems() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(menuItemFactory);
}
