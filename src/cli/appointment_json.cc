/*
 * Builds JSON by joining strings, from the inner values outwards: appointmentJson places the
 * master data objects and the recurrence object inside the appointment's own. Names and texts are
 * stored in the ANSI code page, so they go through ansiToUtf8 before jsonString quotes them.
 * Lookups that find nothing give null instead of failing.
 */
#include "cli/appointment_json.h"

#include "cli/command.h"
#include "cli/store_arguments.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "recurrence/recurrence_kind.h"
#include "recurrence/recurrence_text.h"

namespace {

template <typename Record>
std::string masterJson(const MasterList<Record>& list, MasterId id) {
  // An id that is missing from the list is still printed, with null as its name, so the reference
  // is not lost.
  const Record* record = list.findById(id);
  return "{\"id\":" + std::to_string(id) + ",\"name\":" +
         (record ? jsonString(ansiToUtf8(record->name)) : std::string("null")) + "}";
}

// The holiday of the calendar that a kind-10 rule refers to; the day-off
// flag and the year limits do not tell holidays apart.
const Holiday* holidayOf(const RecurrenceRule& rule, const Calendar* calendar) {
  // Without a calendar or a holiday list there is nothing to search, and the caller writes null.
  if (calendar == nullptr || !calendar->hasHolidayList()) return nullptr;
  const HolidayRule wanted = holidayRuleOf(rule);
  for (const Holiday& holiday : calendar->holidays()) {
    const HolidayRule& listed = holiday.rule;
    // These four fields identify the rule. If several holidays share them, the first in the list
    // gives the name.
    if (listed.letter == wanted.letter && listed.parameter == wanted.parameter &&
        listed.reserved == wanted.reserved && listed.weekday == wanted.weekday) {
      return &holiday;
    }
  }
  return nullptr;
}

// How many of param1..param3 a kind uses.
int parameterCount(int kind) {
  // Kinds not listed here, among them the holiday kind, print no numbered parameters.
  switch (kind) {
    case 1: case 2: return 1;
    case 3: case 4: case 8: case 9: return 2;
    case 5: case 6: case 7: return 3;
    default: return 0;
  }
}

}  // namespace

std::string recurrenceJson(const RecurrenceRule& rule, const Calendar* calendar) {
  // Kind 0 means that the appointment does not recur.
  if (rule.kind == 0) return "null";
  std::string out = "{\"kind\":" + std::to_string(rule.kind) +
                    ",\"count\":" + std::to_string(rule.count) +
                    ",\"mode\":" + std::to_string(rule.holidayMode) + ",\"description\":" +
                    jsonString(ansiToUtf8(recurrenceText(rule, calendar)));
  // This kind is told by holiday name and day offset, since its raw parameters hold an encoded
  // holiday rule.
  if (rule.kind == static_cast<std::uint8_t>(RecurrenceKind::HolidayRelative)) {
    const Holiday* holiday = holidayOf(rule, calendar);
    out += ",\"holiday\":" +
           (holiday ? jsonString(ansiToUtf8(holiday->name)) : std::string("null")) +
           ",\"offset\":" + std::to_string(dayOffsetOf(rule));
  } else {
    // Parameters count from 1: kind 3 gives "p1" and "p2", kind 5 also "p3".
    for (int n = 1; n <= parameterCount(rule.kind); ++n)
      out += ",\"p" + std::to_string(n) + "\":" + std::to_string(rule.param(n));
  }
  return out + "}";
}

std::string appointmentJson(const Appointment& a, const MasterData& data,
                            const Calendar* calendar) {
  const AppointmentRecord& r = a.record;
  // A negative start time marks an appointment without one and becomes null; 0 is a real time and
  // is printed.
  return "{\"record\":" + std::to_string(a.recordNumber) +
         ",\"date\":" + jsonString(isoDateText(r.date)) + ",\"start\":" +
         (r.startTime < 0 ? std::string("null") : jsonString(formatTimeOfDay(r.startTime))) +
         ",\"duration\":" + std::to_string(r.duration) +
         ",\"area\":" + masterJson(data.areas, r.area) +
         ",\"department\":" + masterJson(data.departments, r.department) +
         ",\"text\":" + jsonString(ansiToUtf8(r.textString())) +
         ",\"rule\":" + recurrenceJson(r.recurrence, calendar) + "}";
}
