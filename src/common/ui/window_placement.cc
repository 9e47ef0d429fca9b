/*
 * Watches the whole application for windows being shown and corrects their geometry at that
 * moment. Dialogs and the window named "helpWindow" are centred by `place`, while the frame and
 * other windows only pass through `fit`. Both compute in outer sizes with `placedOnScreen` and
 * take the decoration off again before resizing. The application object must exist before
 * `keepWindowsOnScreen` is called, otherwise the call does nothing.
 */
#include "common/ui/window_placement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

class PlacementFilter : public QObject {
 public:
  explicit PlacementFilter(QObject* parent) : QObject(parent) {}
  // Becomes null by itself when the frame is destroyed; `place` then uses the window's own screen.
  QPointer<QWidget> frame;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (!window->isWindow() || !placed(window)) return false;
      if (centred(window) && window != frame)
        place(window);
      else
        fit(window);
    }
    // The event is never consumed, so the window still handles its Show event.
    return false;
  }

 private:
  static bool placed(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
           type != Qt::SplashScreen && !window->isFullScreen() && !window->isMaximized();
  }
  static bool centred(QWidget* window) {
    return qobject_cast<QDialog*>(window) || window->objectName() == "helpWindow";
  }

  // Keeps the window where it is, made no larger than its screen's
  // available part and moved inside it.
  static void fit(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QSize decoration = window->frameGeometry().size() - window->geometry().size();
    if (decoration.width() < 0 || decoration.height() < 0) decoration = QSize(0, 0);
    const QSize outer = window->size() + decoration;
    if (available.width() >= outer.width() && available.height() >= outer.height() &&
        available.contains(window->frameGeometry()))
      return;
    // `over` has the size of the window itself, so centring changes nothing and only the clamp
    // moves it: 1000 wide at left 1500 on a screen 0..1920 goes to 920.
    const QRect target = placedOnScreen(outer, QRect(window->frameGeometry().topLeft(), outer),
                                        available);
    window->resize(target.size() - decoration);
    window->move(target.topLeft());
  }

  void place(QWidget* window) const {
    QScreen* screen = frame ? frame->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect over = frame && frame->isVisible() ? frame->frameGeometry() : available;
    // The window manager's decoration is not known before the window is
    // mapped; the frame's own is the best guess.
    QSize decoration(0, 0);
    if (frame && frame->isVisible())
      decoration = frame->frameGeometry().size() - frame->geometry().size();
    const QRect target = placedOnScreen(window->size() + decoration, over, available);
    const QSize inner = target.size() - decoration;
    if (inner != window->size()) window->resize(inner);
    window->move(target.topLeft());
  }
};

PlacementFilter* filter() {
  // The application owns the filter and deletes it; the QPointer then turns null, so a later
  // application object gets a new filter.
  static QPointer<PlacementFilter> made;
  if (!made) {
    made = new PlacementFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(made);
  }
  return made;
}

}  // namespace

void keepWindowsOnScreen(QWidget* frame) {
  if (!QCoreApplication::instance()) return;
  filter()->frame = frame;
}

QRect placedOnScreen(const QSize& outerSize, const QRect& over, const QRect& screen) {
  // Shrinking comes before clamping: `std::clamp` needs a lower bound not above the upper one,
  // which holds only when the window is no larger than the screen.
  const int width = std::min(outerSize.width(), screen.width());
  const int height = std::min(outerSize.height(), screen.height());
  int left = over.left() + (over.width() - width) / 2;
  int top = over.top() + (over.height() - height) / 2;
  // Uses left + width because `QRect::right()` is one pixel less.
  left = std::clamp(left, screen.left(), screen.left() + screen.width() - width);
  top = std::clamp(top, screen.top(), screen.top() + screen.height() - height);
  return QRect(left, top, width, height);
}
