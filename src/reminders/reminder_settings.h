// What the user chose about reminders: whether they are shown, how long
// before a timed appointment, at which time of day for the untimed
// appointments of a day, and for which areas and departments.
//
// Kept in the section "[Erinnerungen]" of LumoRask.INI
// (reminder_settings_file.h); the appointment record holds nothing of it.
#pragma once

#include <cstdint>
#include <vector>

#include "masterdata/department.h"

// The longest lead the settings accept: one week.
constexpr std::int16_t kMaxReminderLead = 7 * 1440;

struct ReminderSettings {
  bool enabled = true;
  // Minutes before the start of a timed appointment, 0..kMaxReminderLead.
  std::int16_t minutesBefore = 15;
  // Minutes since midnight, 0..1439: when the untimed appointments of a day
  // are reminded, on that day.
  std::int16_t untimedTime = 8 * 60;
  // Which areas and departments are reminded; an empty list with `all`
  // false means none.
  bool allAreas = true;
  std::vector<MasterId> areas;
  bool allDepartments = true;
  std::vector<MasterId> departments;

  bool coversArea(MasterId id) const;
  bool coversDepartment(MasterId id) const;
};

bool operator==(const ReminderSettings& a, const ReminderSettings& b);
inline bool operator!=(const ReminderSettings& a, const ReminderSettings& b) { return !(a == b); }
