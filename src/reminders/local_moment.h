// Moments of local wall-clock time as one number: seconds counted from the
// start of day number 0, so that day number `d` at minute `m` is
// d * 86400 + m * 60. The reminders compare, sort and subtract these; the
// time zone stays outside (the clock converts).
#pragma once

#include <cstdint>
#include <string>

using LocalMoment = std::int64_t;

constexpr LocalMoment kSecondsPerDay = 86400;

constexpr LocalMoment localMoment(std::int32_t day, int minuteOfDay, int second = 0) {
  return static_cast<LocalMoment>(day) * kSecondsPerDay + minuteOfDay * 60 + second;
}

// The day number of a moment (moments are positive for every valid day).
constexpr std::int32_t dayOfMoment(LocalMoment moment) {
  return static_cast<std::int32_t>(moment / kSecondsPerDay);
}

constexpr int minuteOfMoment(LocalMoment moment) {
  return static_cast<int>((moment % kSecondsPerDay) / 60);
}

// "YYYY-MM-DD HH:MM" (or with "T" between date and time).
std::string isoMomentText(LocalMoment moment, char separator = ' ');
