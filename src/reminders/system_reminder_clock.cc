// The local wall clock from the C library.
#include <ctime>

#include "calendar/calendar.h"
#include "reminders/reminder_clock.h"

LocalMoment localMomentOfTime(long long secondsSinceEpoch) {
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  // tzset through localtime_r's contract is not guaranteed; a changed zone
  // (TZ or /etc/localtime) should count from the next call on.
  tzset();
  localtime_r(&time, &local);
  const DayNumber day =
      Calendar::dayNumberOf(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  return localMoment(day, local.tm_hour * 60 + local.tm_min, second);
}

LocalMoment SystemReminderClock::now() const {
  return localMomentOfTime(static_cast<long long>(std::time(nullptr)));
}
