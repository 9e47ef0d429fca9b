// Showing the reminders of a run.
#include "reminders/ui/reminder_service.h"

#include <QApplication>
#include <algorithm>

#include "app/app_icon.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "masterdata/master_data.h"
#include "reminders/reminder_text.h"
#include "reminders/ui/desktop_notifier.h"
#include "reminders/ui/reminder_window.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

bool sameAppointment(const AppointmentRecord& a, const AppointmentRecord& b) {
  return a.date == b.date && a.startTime == b.startTime && a.area == b.area &&
         a.textString() == b.textString();
}

}  // namespace

ReminderService::ReminderService(AppointmentStore& store, const ReminderSettings& settings,
                                 ReminderClock& clock, const QDBusConnection& bus,
                                 QObject* parent)
    : QObject(parent),
      store_(store),
      clock_(clock),
      tracker_(std::make_unique<ReminderTracker>(store, settings, clock)),
      notifier_(new DesktopNotifier(bus, this)) {
  store_.addListener(this);
  connect(notifier_, &DesktopNotifier::activated, this, &ReminderService::openReminder);
  connect(notifier_, &DesktopNotifier::failed, this, &ReminderService::showFallback);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ReminderService::checkNow);
  coarse_.setInterval(kCheckInterval);
  connect(&coarse_, &QTimer::timeout, this, &ReminderService::wallClockCheck);
  coarse_.start();
  lastWall_ = clock_.now();
  measured_.start();
  arm();
}

ReminderService::~ReminderService() {
  store_.removeListener(this);
  delete window_;
}

void ReminderService::setSettings(const ReminderSettings& settings) {
  tracker_->setSettings(settings);
  checkNow();
}

void ReminderService::reload() {
  tracker_->reload();
  checkNow();
}

void ReminderService::checkNow() {
  // A modal dialog or message box may belong to a store operation that
  // waits for the user (a clash, the retry question): the store is not
  // read from inside it.
  const bool mayRead = QApplication::activeModalWidget() == nullptr;
  for (const FiredReminder& reminder : tracker_->takeDue(mayRead)) show(reminder);
  deferred_ = !mayRead;
  arm();
}

void ReminderService::wallClockCheck() {
  const LocalMoment wall = clock_.now();
  const qint64 measured = measured_.restart() / 1000;
  if (std::abs((wall - lastWall_) - measured) > kJumpTolerance) ++jumps_;
  lastWall_ = wall;
  // Whether or not the clock jumped, the timer is set again from the wall
  // clock; a check that finds nothing due costs no store access.
  checkNow();
}

void ReminderService::arm() {
  const LocalMoment wait = tracker_->nextWake() - clock_.now();
  // While reading waits, a wake-up that is already due would spin.
  const qint64 least = deferred_ ? kDeferredWait : 0;
  const qint64 ms = std::clamp<qint64>(wait * 1000, least, kLongestWait);
  timer_.start(static_cast<int>(ms));
}

int ReminderService::timerInterval() const { return timer_.interval(); }

void ReminderService::show(const FiredReminder& reminder) {
  const quint32 key = nextKey_++;
  shown_[key] = Shown{reminder.appointment, 0};
  const AppointmentRecord& r = reminder.appointment.record;
  const QString title = toQt(reminderTitle(r, reminder.late));
  const QString body = toQt(reminderBody(r, nameOf(masterData().areas, r.area)));
  // Without a session bus the notifier says so through `failed`, which
  // shows the program's own window instead.
  notifier_->show(key, title, body);
}

void ReminderService::showFallback(quint32 key, const QString& title, const QString& body) {
  // Not a tray message: on desktops whose tray speaks D-Bus, its messages
  // go through the very notification service that did not answer.
  if (!window_) {
    window_ = new ReminderWindow;
    window_->setWindowIcon(programIcon());
    connect(window_, &ReminderWindow::activated, this, &ReminderService::openReminder);
  }
  window_->addReminder(key, title, body);
}

bool ReminderService::currentAppointment(const Appointment& shown, Appointment* now) {
  Appointment stored;
  stored.recordNumber = shown.recordNumber;
  if (store_.hasRecord(shown.recordNumber) &&
      store_.readAppointment(&stored) && stored.record.status == 0 &&
      sameAppointment(stored.record, shown.record)) {
    *now = stored;
    return true;
  }
  // Packing renumbers the records without telling the listeners: look for
  // the appointment on its day.
  AppointmentList day;
  if (!store_.listByDate(day, shown.record.date, shown.record.date)) return false;
  for (const Appointment& a : day.entries()) {
    if (sameAppointment(a.record, shown.record)) {
      *now = a;
      return true;
    }
  }
  return false;
}

void ReminderService::openReminder(quint32 key) {
  auto it = shown_.find(key);
  if (it == shown_.end()) return;
  if (QApplication::activeModalWidget()) {
    // Opened once the dialog in the way has closed.
    QTimer::singleShot(kDeferredWait, this, [this, key] { openReminder(key); });
    return;
  }
  Appointment appointment;
  if (!currentAppointment(it->second.appointment, &appointment)) {
    prompts().messageBox("Der Termin ist nicht mehr vorhanden.", "Erinnerung",
                         MessageIcon::information, MessageButtons::ok);
    return;
  }
  if (openHandler_) openHandler_(appointment);
}

void ReminderService::appointmentRemoved(const Appointment& old) {
  for (auto& [key, shown] : shown_) {
    if (shown.appointment.recordNumber != old.recordNumber) continue;
    shown.appointment.recordNumber = 0;
    shown.detachedFrom = old.recordNumber;
  }
  lastRemoved_ = old.recordNumber;
  QTimer::singleShot(0, this, [this] { lastRemoved_ = 0; });
  // The tracker, registered first, has taken the change in already.
  arm();
}

void ReminderService::appointmentAdded(const Appointment& now) {
  const bool changed = now.recordNumber == lastRemoved_;
  lastRemoved_ = 0;
  for (auto& [key, shown] : shown_) {
    if (shown.detachedFrom != now.recordNumber) continue;
    shown.detachedFrom = 0;
    // A deleted appointment stays detached: it is searched on its day
    // and, not found, reported as gone.
    if (changed) shown.appointment = now;
  }
  arm();
}
