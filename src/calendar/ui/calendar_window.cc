/*
 * Keeps calendar windows on the current date held by their Calendar. A button step or an entered
 * date goes out through postDateChanged as a bare day number; childMessage writes that number into
 * the receiving window's calendar and then calls the derived refresh. Minimised windows skip the
 * refresh and catch up in the handler that watchSubWindow connects. That handler needs the
 * QMdiSubWindow parent, so it is set up on showing and not in the constructor.
 */
#include "calendar/ui/calendar_window.h"

#include <QMdiSubWindow>
#include <QShowEvent>

#include "calendar/ui/navigation_buttons.h"
#include "common/ui/child_messages.h"
#include "common/ui/frame_host.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

void postDateChanged(const Calendar& calendar) {
  postToChildren(kMsgDateChanged, calendar.currentDate());
}

CalendarWindow::CalendarWindow(Calendar& calendar, int helpContext, char suffix,
                               int mainControlId)
    : MdiChildWindow(helpContext), calendar_(calendar), mainControlId_(mainControlId) {
  std::string title = calendar.fileName() + " (";
  title += calendar.kind();
  title += '-';
  title += suffix;
  title += ')';
  setWindowTitle(toQt(title));
  setFocusPolicy(Qt::StrongFocus);
}

CalendarWindow::~CalendarWindow() {
  // No state change follows for a window closed while minimised, so the frame's command is
  // switched off here.
  if (wasMinimized_)
    if (FrameHost* host = frameHost()) host->setArrangeIconsEnabled(false);
}

NavigationButtons* CalendarWindow::makeButtons(bool withStartDate) {
  auto* buttons = new NavigationButtons(calendar_, withStartDate, this);
  connect(buttons, &NavigationButtons::stepped, this, [this] { postDateChanged(calendar_); });
  connect(buttons, &NavigationButtons::dateEntered, this, [this] { postDateChanged(calendar_); });
  return buttons;
}

bool CalendarWindow::isMinimized() const {
  // Inside the frame the sub-window carries the minimised state; the widget's own state counts
  // only without such a parent.
  auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
  return window ? window->isMinimized() : QWidget::isMinimized();
}

void CalendarWindow::childMessage(int message, std::intptr_t parameter) {
  // New holidays change the holiday names and working-day counts shown.
  if (message == kMsgHolidaysChanged) {
    // The parameter is a Calendar's address, used only for comparison, so windows on other
    // calendars ignore the message.
    if (reinterpret_cast<Calendar*>(parameter) == &calendar_ && !isMinimized()) refresh();
    return;
  }
  if (message != kMsgDateChanged) return;
  const auto value = static_cast<DayNumber>(parameter);
  // A number out of range is dropped before it can reach the calendar.
  if (!Calendar::isInRange(value)) return;
  calendar_.setCurrentDayNumber(value);
  if (!isMinimized()) refresh();
}

void CalendarWindow::activationChanged(bool active) {
  if (active)
    if (QWidget* main = findControlWidget(this, mainControlId_)) main->setFocus();
}

void CalendarWindow::focusInEvent(QFocusEvent* event) {
  MdiChildWindow::focusInEvent(event);
  if (QWidget* main = findControlWidget(this, mainControlId_)) main->setFocus();
}

void CalendarWindow::showEvent(QShowEvent* event) {
  MdiChildWindow::showEvent(event);
  watchSubWindow();
  refresh();
}

void CalendarWindow::changeEvent(QEvent* event) { MdiChildWindow::changeEvent(event); }

void CalendarWindow::watchSubWindow() {
  // Showing can happen repeatedly; the flag keeps it to one connection. Without a sub-window it
  // stays false, so the next show tries again.
  if (watching_) return;
  auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!window) return;
  watching_ = true;
  connect(window, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates, Qt::WindowStates now) {
            const bool minimized = now & Qt::WindowMinimized;
            // Maximising or activating also arrives here; only a flip of the minimised bit goes
            // on.
            if (minimized == wasMinimized_) return;
            wasMinimized_ = minimized;
            if (FrameHost* host = frameHost()) host->setArrangeIconsEnabled(minimized);
            // A window that missed repaints while iconic catches up now.
            if (!minimized) refresh();
          });
}
