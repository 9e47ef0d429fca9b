// Replacing a calendar's holiday list with the holidays of a region.
//
// A region's list comes from its definition file (holiday_regions.h). The
// holidays the user added by hand stay: every holiday of the calendar whose
// day rule (rule letter, parameter and, for "W", the weekday; the day-off
// flag and the year limits do not count) no region and not the shipped
// G_KAL.GK3 has, is kept after the region's holidays, in its order. So the
// same choice made twice gives the same list, and choosing another region
// keeps the user's days.
//
// Planning reads files only; applying changes the calendar in memory (its
// holiday list, the per-year table, the modified flag). Writing the
// definition file stays with saveDefinition.
#pragma once

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/holiday_regions.h"

struct RegionChange {
  const HolidayRegion* region = nullptr;
  std::vector<Holiday> holidays;     // the new list: the region's, then `kept`
  std::vector<Holiday> kept;         // the user's own holidays
  std::vector<std::string> removed;  // names of holidays that go (not the region's again)
  std::vector<std::string> added;    // names of the region's holidays the calendar lacked
  // Days off that come and that go, each as its name with the years it
  // holds in ("Internationaler Frauentag (ab 2019)").
  std::vector<std::string> newDaysOff;
  std::vector<std::string> endedDaysOff;
  bool changes = false;              // the new list differs from the calendar's
};

// Reads the holidays of a definition file. False (after the loader's
// message) when it is missing or damaged.
bool readRegionHolidays(const std::string& fileName, std::vector<Holiday>* holidays);

// Works out the change for `region` from the files of `programDir` and the
// program's shipped files. False after a message through prompts() when
// the region's file is missing or damaged; the calendar is not touched.
bool planRegionChange(const Calendar& calendar, const HolidayRegion& region,
                      const std::string& programDir, RegionChange* change);

// Same, from region holidays already read and the day rules every region
// knows (for tests and for callers that read the files themselves).
RegionChange regionChangeOf(const Calendar& calendar, const HolidayRegion& region,
                            const std::vector<Holiday>& regionHolidays,
                            const std::vector<HolidayRule>& knownRules);

// Puts the new list into the calendar and marks it modified (when it
// changes anything); the per-year table is rebuilt on the next question.
void applyRegionChange(Calendar& calendar, const RegionChange& change);

// The question the desktop program asks before the change, Windows-1252:
// which region, how many holidays come and go (naming them), which of the
// user's own stay.
std::string regionChangeQuestion(const RegionChange& change);
