// Reminder texts.
#include "reminders/reminder_text.h"

#include <cstdio>

#include "calendar/calendar.h"
#include "common/time_text.h"
#include "reminders/due_time.h"

namespace {

// Builds the title and body of a reminder from its record as Windows-1252 text, leaving out the
// times when the record has no start time.
std::string numericDate(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d, m, y);
  return buffer;
}

}  // namespace

std::string reminderTitle(const AppointmentRecord& record, bool late) {
  std::string title = "Termin am " + numericDate(record.date);
  if (hasStartTime(record)) title += " um " + formatTimeOfDay(record.startTime);
  if (late) title += " (versp\xE4tet)";
  return title;
}

std::string reminderBody(const AppointmentRecord& record, const std::string& areaName) {
  std::string line;
  if (hasStartTime(record)) {
    // Wraps past midnight: 23:30 plus 60 minutes is 1410 + 60 = 1470, which gives minute 30 of the
    // day. A negative duration counts as zero.
    const int end = (record.startTime + (record.duration > 0 ? record.duration : 0)) % 1440;
    line = formatTimeOfDay(record.startTime) + " - " +
           formatTimeOfDay(static_cast<std::int16_t>(end));
    if (!areaName.empty()) line += ", ";
  }
  line += areaName;
  return line + "\n" + record.textString();
}
