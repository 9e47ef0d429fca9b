// The reminder window.
#include "reminders/ui/reminder_window.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Runs the window from three sides: addReminder fills the list and shows the window, changeEvent
// reacts to the activation that showing may bring, and openSelected turns the chosen entry back
// into the key it was added with. The first two share activeBefore_, focusBefore_ and shownAt_,
// which must be set before show(). Closing only hides the window, so the entries and their keys
// are still there when the next reminder shows it again.
ReminderWindow::ReminderWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("reminderWindow");
  setWindowTitle(QStringLiteral("LumoRask \u2013 Erinnerungen"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  list_ = new QListWidget(this);
  list_->setObjectName("reminderList");
  list_->setWordWrap(true);
  list_->setMinimumWidth(fontMetrics().horizontalAdvance('M') * 30);
  auto* open = new QPushButton(QStringLiteral("\u00D6&ffnen"), this);
  open->setObjectName("reminderOpen");
  open->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("&Schlie\u00DFen"), this);
  close->setObjectName("reminderClose");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(open);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  connect(open, &QPushButton::clicked, this, &ReminderWindow::openSelected);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  connect(list_, &QListWidget::itemActivated, this, &ReminderWindow::openSelected);
}

void ReminderWindow::addReminder(quint32 key, const QString& title, const QString& body) {
  auto* item = new QListWidgetItem(title + "\n" + body);
  // The key travels with the entry, because a row number changes with each insertion at the top.
  item->setData(Qt::UserRole, key);
  list_->insertItem(0, item);
  list_->setCurrentItem(item);
  if (!isVisible()) {
    // Where desktop notifications usually appear: the top right corner.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect free = screen->availableGeometry();
      move(free.right() - frameGeometry().width() - 8, free.top() + 8);
    }
    // Taken before show(), which may itself move the activation and the focus.
    activeBefore_ = QApplication::activeWindow();
    focusBefore_ = QApplication::focusWidget();
    shownAt_.start();
    show();
  }
  raise();
}


void ReminderWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // Only the activation that follows an unasked show, not a click or a key
  // of the user's later on.
  constexpr qint64 kShowActivation = 1000;
  const bool unasked = activeBefore_ && activeBefore_ != this && shownAt_.isValid() &&
                       shownAt_.elapsed() < kShowActivation;
  // Used up by the first activation, handed back or not, so that a later one within the same
  // second stays with the user.
  shownAt_.invalidate();
  if (!unasked) return;
  QPointer<QWidget> window = activeBefore_;
  QPointer<QWidget> focus = focusBefore_;
  // Runs from the event loop, after the current activation has been handled; the QPointers turn
  // null if a widget is destroyed meanwhile.
  QTimer::singleShot(0, window, [window, focus] {
    if (!window) return;
    window->activateWindow();
    if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
  });
}

void ReminderWindow::openSelected() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) return;
  emit activated(item->data(Qt::UserRole).toUInt());
}
