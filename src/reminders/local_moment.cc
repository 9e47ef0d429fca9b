// The text form of local moments.
#include "reminders/local_moment.h"

#include <cstdio>

#include "calendar/calendar.h"

// Splits the moment into date and minute of day and pads each part with zeros; seconds are
// dropped, so minute 545 prints as 09:05.
std::string isoMomentText(LocalMoment moment, char separator) {
  int day = 0, month = 0, year = 0;
  Calendar::dateOf(dayOfMoment(moment), day, month, year);
  const int minute = minuteOfMoment(moment);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%c%02d:%02d", year, month, day, separator,
                minute / 60, minute % 60);
  return buffer;
}
