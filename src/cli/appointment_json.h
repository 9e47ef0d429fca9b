// An appointment as lumo's --json output gives it, one JSON object of named
// fields (UTF-8), the same for every command that prints appointments:
//
//   { "record": 17, "date": "2027-01-15", "start": "10:00" | null,
//     "duration": 60,
//     "area": { "id": 0, "name": "Raum" | null },
//     "department": { "id": 0, "name": "Verwaltung" | null },
//     "text": "...",
//     "rule": null | { "kind": 3, "count": -1, "mode": 0,
//                      "description": "...", <the kind's parameters> } }
//
// A name is null when the list has no record of that id. The parameters of
// a rule are named as `--rule` takes them: "p1" (kinds 1..9), "p2" (kinds
// 3..9), "p3" (kinds 5..7); kind 10 has "holiday" (the holiday's name, or
// null when the calendar has none of that rule) and "offset".
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "masterdata/master_data.h"
#include "store/appointment_record.h"

std::string appointmentJson(const Appointment& a, const MasterData& data,
                            const Calendar* calendar);
// The "rule" value: null, or the object above.
std::string recurrenceJson(const RecurrenceRule& rule, const Calendar* calendar);
