// A clock for tests: it stands still until the test sets or advances it,
// so that a jump of the system clock or a suspend is one call.
#pragma once

#include "reminders/reminder_clock.h"

class ScriptedReminderClock : public ReminderClock {
 public:
  explicit ScriptedReminderClock(LocalMoment start = 0) : now_(start) {}
  LocalMoment now() const override { return now_; }
  void set(LocalMoment moment) { now_ = moment; }
  void advance(LocalMoment seconds) { now_ += seconds; }

 private:
  LocalMoment now_;
};
