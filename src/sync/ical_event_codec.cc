/*
 * Turns one appointment record into iCalendar text, and one server resource into the instances the
 * store can hold. On the way out it only fills a `CalendarEntry` and leaves the writing to
 * `calendarText`. On the way in `readCalendar` does the expansion and conversion, and each
 * appointment it finds is then adjusted: area and department are set anew, and the text is
 * replaced by the server's own SUMMARY, taken from a second parse of the same input. No state is
 * kept between calls; ids and names are resolved through the master data.
 */
#include "sync/ical_event_codec.h"

#include <map>

#include <libical/ical.h>

#include "calendar/calendar.h"
#include "common/codepage.h"
#include "common/storable_text.h"
#include "ical/ical_exchange.h"
#include "ical/ical_calendar.h"
#include "ical/ical_event.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_text.h"
#include "recurrence/rule_syntax.h"

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make a byte, the high one first: "1f" gives 1 * 16 + 15 = 31. `rule` is touched only
// after every digit has passed, so a wrong length or a stray character leaves it as it was.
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

// The SUMMARY of each event of the resource by "UID#occurrence key" (""
// behind "#" for an event without RECURRENCE-ID), as the server wrote it.
std::map<std::string, std::string> summariesOf(const std::string& ics) {
  std::map<std::string, std::string> out;
  icalcomponent* root = icalparser_parse_string(ics.c_str());
  if (!root) return out;
  auto take = [&](icalcomponent* e) {
    const char* summary = icalcomponent_get_summary(e);
    // `emplace` keeps the first entry when two events share a key. An event without SUMMARY is
    // entered as "", so `decode` finds it and clears the text.
    out.emplace(eventUid(e) + "#" + recurrenceIdKey(e), summary ? summary : "");
  };
  // A resource may be a bare VEVENT; the loop below sees only the children of the root.
  if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT) take(root);
  for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    take(e);
  icalcomponent_free(root);
  return out;
}

// What the store can hold of a server's text: characters its set lacks as
// stand-ins ("EUR" for "€"), never "?"; line breaks and tabs as blanks.
std::string storableSummary(const std::string& utf8) {
  std::string text = storableText(utf8, storedCharacterSet());
  // Without the cast a signed char would make every byte from 0x80 on negative (0xFC is -4), and
  // umlauts would turn into blanks.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  // Cut after the conversion, since the limit counts the store's bytes, not those of the UTF-8
  // text.
  if (text.size() > static_cast<std::size_t>(AppointmentRecord::kMaxTextLength))
    text.resize(AppointmentRecord::kMaxTextLength);
  return text;
}

}  // namespace

std::string IcalEventCodec::encode(const AppointmentRecord& r, const std::string& uid) {
  CalendarEntry entry;
  entry.appointment.record = r;
  entry.extras.uid = uid;
  // An id the master data does not know leaves the name unset; the encoding goes on.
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
  // Open-ended series over the window around today that the import uses.
  const DayNumber today = Calendar::todayDayNumber();
  options.from = today;
  options.until = defaultExpansionEnd(today);
  options.roundUp = true;
  const CalendarReading reading = readCalendar(ics, options);
  if (reading.unreadable) {
    *why = "kein lesbares iCalendar";
    return false;
  }
  const std::vector<EventAppointment>& found = reading.reading.appointments;
  if (found.empty()) {
    *why = "keine \xC3\xBC" "bernehmbaren Termine";
    // The general message stands unless a problem led to a refusal; then the first such text
    // replaces it.
    for (const EventProblem& p : reading.reading.problems) {
      if (!p.refused) continue;
      *why = p.text;
      break;
    }
    return false;
  }
  const Area* areaRecord = data_.areas.findById(area);
  const std::map<std::string, std::string> summaries = summariesOf(ics);
  for (const EventAppointment& e : found) {
    DecodedInstance instance;
    instance.uid = e.uid;
    instance.record = e.appointment.record;
    {
      // A UID "abc#K+2" splits into base "abc" and key "K", which looks up "abc#K". Without "#"
      // the key is empty and the lookup is "abc#".
      const std::size_t hash = e.uid.find('#');
      const std::string base = e.uid.substr(0, hash);
      std::string key = hash == std::string::npos ? "" : e.uid.substr(hash + 1);
      key = key.substr(0, key.find('+'));
      auto it = summaries.find(base + "#" + key);
      // An occurrence without an event of its own takes the summary of the event without
      // RECURRENCE-ID. If that is lacking too, the text from the import stays.
      if (it == summaries.end()) it = summaries.find(base + "#");
      if (it != summaries.end()) instance.record.setText(storableSummary(it->second));
    }
    instance.record.area = area;
    // An untimed appointment gets its duration as the import gives it.
    if (instance.record.startTime < 0 && areaRecord)
      instance.record.duration = untimedDurationIn(e, areaRecord->normalDuration);
    // The area's department is the default (0 for an unknown area). A department id known to the
    // master data overrides it; failing that, the first of the names that matches a department
    // does.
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
        // The inner `break` ends only the search for one name; this one keeps a later name from
        // replacing the match.
        if (matched) break;
      }
    }
    instance.record.department = department;
    RecurrenceRule rule;
    // Rule data that does not parse is passed over, and the record keeps the recurrence the import
    // gave it.
    if (!e.ruleData.empty() && ruleFromHex(e.ruleData, &rule)) instance.record.recurrence = rule;
    event->instances.push_back(instance);
  }
  const std::string& first = found.front().uid;
  event->uid = first.substr(0, first.find_first_of("#"));
  // The "#" counts as well as the number, so a series of which only one occurrence was found is
  // still marked as recurring.
  event->recurring = found.size() > 1 || first.find('#') != std::string::npos;
  if (event->recurring) event->windowFrom = today;
  return true;
}
