// Reminders of a stretch of time from the date index.
#include "reminders/reminder_schedule.h"

#include <algorithm>

#include "calendar/calendar.h"
#include "reminders/due_time.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

bool dueReminderBefore(const DueReminder& a, const DueReminder& b) {
  if (a.due != b.due) return a.due < b.due;
  return a.appointment.recordNumber < b.appointment.recordNumber;
}

bool remindersDueIn(AppointmentStore& store, const ReminderSettings& settings, LocalMoment from,
                    LocalMoment to, std::vector<DueReminder>* out) {
  if (!settings.enabled || to < from) return true;
  // A reminder is never later than the end of its appointment's day and
  // never earlier than the lead before that day's start.
  const LocalMoment lead = static_cast<LocalMoment>(
                               std::clamp<int>(settings.minutesBefore, 0, kMaxReminderLead)) * 60;
  const std::int32_t firstDay = std::max(dayOfMoment(from), Calendar::firstDayNumber());
  const std::int32_t lastDay = std::min(dayOfMoment(to + lead), Calendar::lastDayNumber());
  if (firstDay > lastDay) return true;
  AppointmentList list;
  const bool read = store.listByDate(list, firstDay, lastDay);
  const std::size_t start = out->size();
  for (const Appointment& a : list.entries()) {
    LocalMoment due = 0;
    if (reminderDueMoment(a.record, settings, &due) && due >= from && due <= to)
      out->push_back({a, due});
  }
  std::sort(out->begin() + static_cast<std::ptrdiff_t>(start), out->end(), dueReminderBefore);
  return read;
}
