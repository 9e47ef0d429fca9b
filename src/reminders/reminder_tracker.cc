// The reminders of a run.
#include "reminders/reminder_tracker.h"

#include <algorithm>

#include "reminders/due_time.h"
#include "store/appointment_store.h"

ReminderTracker::ReminderTracker(AppointmentStore& store, const ReminderSettings& settings,
                                 const ReminderClock& clock)
    : store_(store), clock_(clock), settings_(settings) {
  // A reminder due at the very moment of the start is still shown.
  processed_ = loaded_ = clock_.now() - 1;
  store_.addListener(this);
  extendTo(processed_ + kLookAhead);
}

ReminderTracker::~ReminderTracker() { store_.removeListener(this); }

void ReminderTracker::setSettings(const ReminderSettings& settings) {
  settings_ = settings;
  reload();
}

void ReminderTracker::reload() {
  reloadPending_ = true;
  readFailed_ = false;
}

bool ReminderTracker::shown(const DueReminder& reminder) const {
  return shown_.count({reminder.appointment.recordNumber, reminder.due}) != 0;
}

void ReminderTracker::extendTo(LocalMoment until) {
  if (until <= loaded_) return;
  std::vector<DueReminder> found;
  if (!remindersDueIn(store_, settings_, loaded_ + 1, until, &found)) {
    readFailed_ = true;
    readFailedAt_ = clock_.now();
    return;
  }
  readFailed_ = false;
  for (const DueReminder& reminder : found)
    if (!shown(reminder)) pending_.push_back(reminder);
  // Entries added by notifications meanwhile lie inside the old stretch, so
  // the new ones only need to go behind them; sorting keeps it simple.
  std::stable_sort(pending_.begin(), pending_.end(), dueReminderBefore);
  loaded_ = until;
}

std::vector<FiredReminder> ReminderTracker::takeDue(bool mayReadStore) {
  const LocalMoment now = clock_.now();
  if (readFailed_ && now >= readFailedAt_ && now - readFailedAt_ < kReadRetry)
    mayReadStore = false;
  if (mayReadStore && (now < processed_ || reloadPending_)) {
    // The clock went back, or what is pending may be stale: read again
    // from the earlier of the two moments.
    processed_ = std::min(processed_, now);
    pending_.clear();
    loaded_ = processed_;
    reloadPending_ = false;
  }
  if (mayReadStore) extendTo(std::max(now, processed_) + kLookAhead);

  std::vector<FiredReminder> fired;
  auto end = pending_.begin();
  while (end != pending_.end() && end->due <= now) ++end;
  // Only what the store has read can be handed out; a failed read leaves
  // loaded_ behind now, and the reminders beyond it wait for the next try.
  for (auto it = pending_.begin(); it != end; ++it) {
    if (!shown_.insert({it->appointment.recordNumber, it->due}).second) continue;
    fired.push_back({it->appointment, it->due, now - it->due > kLateAfter});
  }
  pending_.erase(pending_.begin(), end);
  processed_ = std::max(processed_, std::min(now, loaded_));
  return fired;
}

LocalMoment ReminderTracker::nextWake() const {
  LocalMoment refill = std::max(loaded_ - kLookAhead / 2, processed_ + 1);
  // After a failed read the next one waits; waking before would find
  // nothing to do, again and again.
  if (readFailed_) refill = std::max(refill, readFailedAt_ + kReadRetry);
  if (pending_.empty()) return refill;
  return std::min(pending_.front().due, refill);
}

void ReminderTracker::appointmentRemoved(const Appointment& old) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const DueReminder& r) {
                                  return r.appointment.recordNumber == old.recordNumber;
                                }),
                 pending_.end());
}

void ReminderTracker::appointmentAdded(const Appointment& now) {
  DueReminder reminder{now, 0};
  if (!reminderDueMoment(now.record, settings_, &reminder.due)) return;
  if (reminder.due <= processed_ || reminder.due < clock_.now() || reminder.due > loaded_ ||
      shown(reminder))
    return;
  pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), reminder, dueReminderBefore),
                  reminder);
}
