// New and full moons around a month, from mean lunations corrected by the
// anomalies of Moon and Sun, for the calendar information window. The
// times are those of the tables' time scale; no time zone is applied.
#pragma once

#include <array>
#include <string>

#include "calendar/calendar.h"

struct MoonPhase {
  int day = 0;  // day, month and year 0: outside the calendar's range
  int month = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
};

// Entries 0-2: three consecutive new moons, starting with the lunation whose
// mean new moon lies last before the 1st of the month (so the first may fall
// in the month before); entries 3-5: the full moons that follow them.
using MoonPhaseTable = std::array<MoonPhase, 6>;
constexpr int kFirstNewMoon = 0;
constexpr int kFirstFullMoon = 3;

MoonPhaseTable moonPhases(int month, int year);

// The entries first..first+2 that fall in `month`, joined by ", ", each as
// " 6. 1. 2000, 17:31".
std::string moonText(const MoonPhaseTable& table, int first, int month);
