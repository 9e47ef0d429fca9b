// Where the reminders learn the time: the local wall clock, behind an
// interface so that tests can set and jump it. The system clock follows
// every change of the system time and of the time zone at each call.
#pragma once

#include "reminders/local_moment.h"

class ReminderClock {
 public:
  virtual ~ReminderClock() = default;
  virtual LocalMoment now() const = 0;
};

class SystemReminderClock : public ReminderClock {
 public:
  LocalMoment now() const override;
};

// The local moment of a POSIX time (seconds since the epoch) in the
// system's time zone.
LocalMoment localMomentOfTime(long long secondsSinceEpoch);
