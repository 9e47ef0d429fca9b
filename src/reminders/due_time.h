// The rule that says when an appointment is reminded.
//
// A timed appointment is reminded `minutesBefore` minutes before its start,
// which may fall on an earlier day; an untimed one on its own day at the
// set time of day. Holidays and weekends change nothing: the appointment
// stands where it stands. There is no reminder while reminders are off,
// for a record that is not in use, for an area or department the settings
// leave out, and for a day outside the calendar's range.
#pragma once

#include "reminders/local_moment.h"
#include "reminders/reminder_settings.h"
#include "store/appointment_record.h"

// True with the due moment in `*due`; false when the appointment is not
// reminded (`*due` is then unchanged).
bool reminderDueMoment(const AppointmentRecord& record, const ReminderSettings& settings,
                       LocalMoment* due);

// Whether a record's start time counts as a time of day (0..1439); any
// other value, -1 and damaged ones alike, makes it an untimed appointment.
bool hasStartTime(const AppointmentRecord& record);
