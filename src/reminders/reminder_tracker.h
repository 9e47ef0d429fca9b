// The reminders of one run of the desktop program: which are still to come,
// which are due now, and which have been shown.
//
// The tracker holds the reminders due in the stretch (processed, loaded]
// and reads the next stretch from the store's date index when the clock
// nears its end. It listens to the store, so an appointment added, changed
// or deleted is taken in at once: a change moves its reminder, a deletion
// drops it. Each reminder is handed out once per run, keyed by record and
// due moment; an edit that keeps the due moment is not reminded again.
//
// The clock may jump: forward (a suspend, a changed system time) and every
// reminder passed over is handed out once, marked late; backward and the
// reminders are read again from the new time, those already shown staying
// shown. Reminders due before the moment the run started are not handed
// out.
//
// An appointment added or changed so that its reminder lies in the past
// already is not reminded: whoever entered it knows of it.
//
// A failed store read leaves the stretch unread; takeDue tries again after
// kReadRetry (the store has asked the user already), or at once after
// reload or new settings.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "reminders/local_moment.h"
#include "reminders/reminder_clock.h"
#include "reminders/reminder_schedule.h"
#include "reminders/reminder_settings.h"
#include "store/store_listener.h"

class AppointmentStore;

struct FiredReminder {
  Appointment appointment;
  LocalMoment due = 0;
  bool late = false;  // handed out more than kLateAfter after its moment
};

class ReminderTracker : public StoreListener {
 public:
  // A reminder this long overdue when handed out is late.
  static constexpr LocalMoment kLateAfter = 60;
  // How far ahead the tracker reads from the store.
  static constexpr LocalMoment kLookAhead = 36 * 3600;
  // How long after a failed store read the tracker waits before the next.
  static constexpr LocalMoment kReadRetry = 5 * 60;

  // Starts at the clock's present moment and registers with the store;
  // store and clock must outlive the tracker.
  ReminderTracker(AppointmentStore& store, const ReminderSettings& settings,
                  const ReminderClock& clock);
  ~ReminderTracker() override;
  ReminderTracker(const ReminderTracker&) = delete;
  ReminderTracker& operator=(const ReminderTracker&) = delete;

  // New settings take effect at the next takeDue.
  void setSettings(const ReminderSettings& settings);
  // Reads the coming reminders anew at the next takeDue (after packing,
  // which renumbers the records without telling the listeners).
  void reload();

  // The reminders due up to the clock's present moment that were not
  // handed out yet, in order. With `mayReadStore` false (the store may be
  // in the middle of an operation that waits for the user) only what was
  // read before is handed out, and reading waits for a later call.
  std::vector<FiredReminder> takeDue(bool mayReadStore = true);
  // When takeDue next has something to do: the next reminder, or the end
  // of the stretch read, whichever is first.
  LocalMoment nextWake() const;

  // StoreListener
  void appointmentRemoved(const Appointment& old) override;
  void appointmentAdded(const Appointment& now) override;

 private:
  bool shown(const DueReminder& reminder) const;
  // Reads (loaded_, until] into pending_.
  void extendTo(LocalMoment until);

  AppointmentStore& store_;
  const ReminderClock& clock_;
  ReminderSettings settings_;
  LocalMoment processed_;
  LocalMoment loaded_;
  bool reloadPending_ = false;
  LocalMoment readFailedAt_ = 0;
  bool readFailed_ = false;
  std::vector<DueReminder> pending_;  // sorted, due in (processed_, loaded_]
  std::set<std::pair<std::int32_t, LocalMoment>> shown_;
};
