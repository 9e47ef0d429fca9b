// Which reminders fall due in a stretch of time, answered from the store's
// date index: only the days that can hold such an appointment are listed
// (from the first day of the stretch to the last day plus the lead), never
// the whole file.
#pragma once

#include <vector>

#include "reminders/local_moment.h"
#include "reminders/reminder_settings.h"
#include "store/appointment_record.h"

class AppointmentStore;

struct DueReminder {
  Appointment appointment;
  LocalMoment due = 0;
};

// Sorted by due moment, then record number.
bool dueReminderBefore(const DueReminder& a, const DueReminder& b);

// Appends to `*out`, in that order, every reminder due in [from, to] (both
// included). False when the store's read was declined; `*out` then holds
// what was found before.
bool remindersDueIn(AppointmentStore& store, const ReminderSettings& settings, LocalMoment from,
                    LocalMoment to, std::vector<DueReminder>* out);
