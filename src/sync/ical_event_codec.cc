/*
 * Translates between stored appointments and iCalendar text, using the master data to map areas
 * and departments. encode() wraps one record in a CalendarEntry, adds names and rule texts and has
 * the iCalendar layer write it. decode() lets that layer read and expand the resource, then fixes
 * area, duration, department and rule for each appointment found. Stored names are in the ANSI
 * code page and iCalendar text is UTF-8, so names are converted on the way.
 */
#include "sync/ical_event_codec.h"

#include "calendar/calendar.h"
#include "common/codepage.h"
#include "ical/ical_calendar.h"
#include "ical/ical_event.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/rule_syntax.h"

namespace {

// A series from the server is expanded this far ahead, as the import does
// by default.
constexpr int kExpansionDays = 365;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hex digits make one byte, high digit first: "1f" is 1 * 16 + 15 = 31. The length and all
// digits are checked before `rule` is touched, so it is unchanged on failure.
bool ruleFromHex(const std::string& hex, RecurrenceRule* rule) {
  if (hex.size() != 2 * RecurrenceRule::kSize) return false;
  std::uint8_t block[RecurrenceRule::kSize];
  for (int i = 0; i < RecurrenceRule::kSize; ++i) {
    const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    block[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  rule->read(block);
  return true;
}

}  // namespace

std::string IcalEventCodec::encode(const AppointmentRecord& r, const std::string& uid) {
  CalendarEntry entry;
  entry.appointment.record = r;
  entry.extras.uid = uid;
  // An id that is not in the master data just leaves the name unset.
  if (const Area* area = data_.areas.findById(r.area)) entry.extras.areaName = ansiToUtf8(area->name);
  if (const Department* d = data_.departments.findById(r.department))
    entry.extras.departmentName = ansiToUtf8(d->name);
  if (!r.recurrence.isEmpty()) {
    entry.extras.ruleSyntax = ruleSyntaxOf(r.recurrence, calendar_);
    entry.extras.ruleDescription = ansiToUtf8(recurrenceText(r.recurrence, calendar_));
  }
  return calendarText({entry});
}

bool IcalEventCodec::decode(const std::string& ics, std::int16_t area, DecodedEvent* event,
                            std::string* why) {
  *event = DecodedEvent();
  EventReadOptions options;
  options.until = Calendar::todayDayNumber() + kExpansionDays;
  options.roundUp = true;
  const CalendarReading reading = readCalendar(ics, options);
  if (reading.unreadable) {
    *why = "kein lesbares iCalendar";
    return false;
  }
  const std::vector<EventAppointment>& found = reading.reading.appointments;
  if (found.empty()) {
    *why = "keine \xC3\xBC" "bernehmbaren Termine";
    // The first refused event's own text, if there is one, replaces the general message, as it
    // tells the user more.
    for (const EventProblem& p : reading.reading.problems) {
      if (!p.refused) continue;
      *why = p.text;
      break;
    }
    return false;
  }
  const Area* areaRecord = data_.areas.findById(area);
  for (const EventAppointment& e : found) {
    DecodedInstance instance;
    instance.uid = e.uid;
    instance.record = e.appointment.record;
    instance.record.area = area;
    // An untimed appointment gets its duration as the import gives it.
    if (instance.record.startTime < 0 && areaRecord)
      instance.record.duration = untimedDurationIn(e, areaRecord->normalDuration);
    // The area's own department is the fallback, or 0 for an unknown area. A department id in the
    // event wins if the master data has it; otherwise the event's names are tried in order, and
    // the first that equals a department's name decides.
    MasterId department = areaRecord ? areaRecord->departmentId : 0;
    if (e.hasDepartment && data_.departments.findById(e.department)) {
      department = e.department;
    } else {
      for (const std::string& name : e.names) {
        bool matched = false;
        for (const Department& d : data_.departments.records()) {
          if (d.name != utf8ToAnsi(name)) continue;
          department = d.id;
          matched = true;
          break;
        }
        if (matched) break;
      }
    }
    instance.record.department = department;
    RecurrenceRule rule;
    // If the rule data is missing or not valid hex of the right length, the record keeps the
    // recurrence the reader gave it.
    if (!e.ruleData.empty() && ruleFromHex(e.ruleData, &rule)) instance.record.recurrence = rule;
    event->instances.push_back(instance);
  }
  const std::string& first = found.front().uid;
  // "abc#5" gives "abc"; without a "#" the search returns npos and substr keeps the whole UID.
  event->uid = first.substr(0, first.find_first_of("#"));
  // The "#" counts as well as the number, because a series may have just one date within the
  // expansion window.
  event->recurring = found.size() > 1 || first.find('#') != std::string::npos;
  return true;
}
