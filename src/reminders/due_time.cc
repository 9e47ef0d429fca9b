// The due moment of an appointment's reminder.
#include "reminders/due_time.h"

#include <algorithm>

#include "calendar/calendar.h"

// Decides whether an appointment is reminded and when. reminderDueMoment rejects a record by
// switch, status, date range, area and department before it computes anything, and hasStartTime
// then chooses between start minus lead and the fixed time of day. An id passes when its "all"
// flag is set or its list contains it.
bool ReminderSettings::coversArea(MasterId id) const {
  return allAreas || std::find(areas.begin(), areas.end(), id) != areas.end();
}

bool ReminderSettings::coversDepartment(MasterId id) const {
  return allDepartments ||
         std::find(departments.begin(), departments.end(), id) != departments.end();
}

bool operator==(const ReminderSettings& a, const ReminderSettings& b) {
  return a.enabled == b.enabled && a.minutesBefore == b.minutesBefore &&
         a.untimedTime == b.untimedTime && a.allAreas == b.allAreas && a.areas == b.areas &&
         a.allDepartments == b.allDepartments && a.departments == b.departments;
}

bool hasStartTime(const AppointmentRecord& record) {
  return record.startTime >= 0 && record.startTime < 1440;
}

bool reminderDueMoment(const AppointmentRecord& record, const ReminderSettings& settings,
                       LocalMoment* due) {
  if (!settings.enabled || record.status != 0) return false;
  if (!Calendar::isInRange(record.date)) return false;
  if (!settings.coversArea(record.area) || !settings.coversDepartment(record.department))
    return false;
  if (hasStartTime(record)) {
    // A negative lead counts as 0. A start at minute 10 with a lead of 30 gives 23:40 on the day
    // before.
    const int lead = std::clamp<int>(settings.minutesBefore, 0, kMaxReminderLead);
    *due = localMoment(record.date, record.startTime) - static_cast<LocalMoment>(lead) * 60;
  } else {
    const int time = std::clamp<int>(settings.untimedTime, 0, 1439);
    *due = localMoment(record.date, time);
  }
  return true;
}
