// The reminders of the desktop program while it runs.
//
// The service keeps a ReminderTracker over the store, shows each reminder
// at its moment through the desktop's notification service, and falls back
// to its own small window where no service answers (not to a tray message:
// a tray that speaks D-Bus shows its messages through that same service).
// "Öffnen" in a reminder hands the appointment, as it now stands in the
// store, to the open handler (the edit dialog in the program).
//
// Timing: a single-shot timer runs to the next due moment. Qt timers count
// monotonic time, which stands still while the machine sleeps and ignores
// changes of the system clock, so a coarse check every kCheckInterval also
// compares the wall clock with the time measured since the last check;
// whenever the two part (a suspend, a changed clock) or a moment has come,
// the due reminders are taken and the timer is armed anew from the wall
// clock. A reminder missed while asleep thus shows once on waking, as late.
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "reminders/reminder_clock.h"
#include "reminders/reminder_settings.h"
#include "reminders/reminder_tracker.h"
#include "reminders/ui/reminder_window.h"
#include "store/store_listener.h"

class AppointmentStore;
class DesktopNotifier;


class ReminderService : public QObject, public StoreListener {
  Q_OBJECT

 public:
  static constexpr int kCheckInterval = 30 * 1000;
  // The single-shot timer never waits longer than this at once.
  static constexpr int kLongestWait = 60 * 60 * 1000;
  // How far the wall clock may part from the measured time before it
  // counts as a jump.
  static constexpr int kJumpTolerance = 5;
  // How often a check or an "Öffnen" waits for a modal dialog to close.
  static constexpr int kDeferredWait = 1000;

  using OpenHandler = std::function<void(Appointment& appointment)>;

  // Starts at the clock's present moment: reminders due before it are not
  // shown. `store` and `clock` must outlive the service.
  ReminderService(AppointmentStore& store, const ReminderSettings& settings,
                  ReminderClock& clock, const QDBusConnection& bus, QObject* parent = nullptr);
  ~ReminderService() override;

  void setSettings(const ReminderSettings& settings);
  // Reads the coming reminders anew (after packing renumbered the records).
  void reload();
  void setOpenHandler(OpenHandler handler) { openHandler_ = std::move(handler); }

  // Takes and shows what is due now, then arms the timer.
  void checkNow();
  // The wall-clock check of the coarse timer.
  void wallClockCheck();
  // Opens the reminder shown under `key`: as "Öffnen" does.
  void openReminder(quint32 key);

  // For tests and the curious.
  int timerInterval() const;
  ReminderWindow* window() const { return window_; }
  int jumpsSeen() const { return jumps_; }

  // StoreListener: keeps the shown reminders in step with their
  // appointments, so that "Öffnen" finds them after a change.
  void appointmentRemoved(const Appointment& old) override;
  void appointmentAdded(const Appointment& now) override;

 private:
  void show(const FiredReminder& reminder);
  void showFallback(quint32 key, const QString& title, const QString& body);
  void arm();
  // The appointment of a reminder as the store now holds it; false when it
  // is gone.
  bool currentAppointment(const Appointment& shown, Appointment* now);

  AppointmentStore& store_;
  ReminderClock& clock_;
  std::unique_ptr<ReminderTracker> tracker_;
  DesktopNotifier* notifier_;
  QTimer timer_;
  QTimer coarse_;
  QElapsedTimer measured_;
  LocalMoment lastWall_ = 0;
  int jumps_ = 0;
  bool deferred_ = false;
  quint32 nextKey_ = 1;
  struct Shown {
    Appointment appointment;
    // The record it left in a change or a deletion, until the change's
    // second half (the new version) arrives.
    std::int32_t detachedFrom = 0;
  };
  std::map<quint32, Shown> shown_;
  // The record of the last removal, while its change may still complete:
  // a change tells removed and added in one call, a deletion only removed,
  // and a later new appointment may take over the deleted record's number.
  std::int32_t lastRemoved_ = 0;
  QPointer<ReminderWindow> window_;
  OpenHandler openHandler_;
};
