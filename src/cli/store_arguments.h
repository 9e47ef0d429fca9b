// Reading the appointment options of the lumo store commands: dates, times,
// durations, areas and departments (by id or name) and resubmission rules.
// Every refusal prints its message on stderr and gives false.
#pragma once

#include <cstdint>
#include <string>

#include "calendar/calendar.h"
#include "cli/command.h"
#include "masterdata/master_data.h"
#include "store/appointment_record.h"

class AppointmentStore;

// ISO form (2024-12-24) or the program's own forms.
bool readDateArgument(Calendar& calendar, const std::string& utf8Text, std::int32_t* day);
// "YYYY-MM-DD".
std::string isoDateText(std::int32_t day);
// 5 .. 1440, a multiple of 5.
bool readDurationArgument(const std::string& text, std::int16_t* duration);
// A number, or the name of a record of the list.
bool readAreaArgument(const MasterData& data, const std::string& utf8Text, MasterId* id);
bool readDepartmentArgument(const MasterData& data, const std::string& utf8Text, MasterId* id);
// "kind=K,p1=..,p2=..,p3=..,mode=M,count=N"; kind 10 takes holiday=NAME and
// offset=N instead of p1..p3. The values are checked as the rule dialogs
// check them.
bool readRuleArgument(const Calendar& calendar, const std::string& utf8Text, RecurrenceRule* rule);
// The ListPeriod of --day, --week or --month, else the whole file. Of more
// than one, --month wins over --week and --week over --day.
int periodArgument(const CliArgs& args);
// The record number of a stored appointment, read into `a`. A number
// outside the data file and one of a record on the free list get the same
// message: to the user both are no appointment.
bool readRecordArgument(AppointmentStore& store, const std::string& text, Appointment* a);

// A new appointment as command 105 makes one: the given day, no time, and
// the first area of the list with its department and normal duration.
Appointment newCliAppointment(const MasterData& data, std::int32_t today);
// Applies --date --time --duration --area --department --rule --text. For
// a new appointment a given area also brings its department and normal
// duration, unless those are given too. The result must pass
// appointmentValuesFault.
bool applyAppointmentOptions(const CliArgs& args, Calendar& calendar, const MasterData& data,
                             bool isNew, Appointment* a);
// What the edit dialog checks, and what it takes for granted: a date of the
// calendar, with a time a duration of 5 to 1440 - time minutes in steps of
// 5, and an area and a department that exist.
// Gives the message of the first fault, or "".
std::string appointmentValuesFault(const AppointmentRecord& r, const MasterData& data);
