// Converting between one appointment and one VEVENT.
#include "ical/ical_event.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "calendar/calendar.h"
#include "clipboard/duration_rounding.h"
#include "common/codepage.h"
#include "ical/local_time_zone.h"
#include "store/appointment_uids.h"

namespace {

// Serves as the length written for an all-day event, as the divisor that turns a DURATION into
// days, and as the longest timed occurrence that is accepted.
constexpr int kDaySeconds = 24 * 60 * 60;
// An all-day event of more days than this is no series of appointments
// anyone meant; it is refused rather than filling a year.
constexpr int kMaxAllDayDays = 366;

// High half of the byte first, so 0x1f becomes "1f"; ruleFromData reads the digits back in the
// same order.
std::string hexOf(const std::uint8_t* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The property belongs to no component yet; the caller must add it to one, which then owns it.
icalproperty* xProperty(const char* name, const std::string& value) {
  icalproperty* p = icalproperty_new_x(value.c_str());
  icalproperty_set_x_name(p, name);
  return p;
}

std::string twoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// X-LUMORASK-... of the event, or "".
std::string xValue(icalcomponent* event, const char* name) {
  // The first property of that name wins, compared without regard to case. The walk uses the
  // position libical keeps inside the component, so calling this from within another property loop
  // over the same event would disturb that loop.
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* x = icalproperty_get_x_name(p);
    if (x && strcasecmp(x, name) == 0) {
      const char* value = icalproperty_get_x(p);
      return value ? value : "";
    }
  }
  return std::string();
}

// Takes plain decimal digits: no sign, no blanks. The limit of five digits keeps n at 99999 or
// below, so the sum cannot overflow before it is compared with kNoId. On failure *id is left
// untouched, and the caller must go by the return value.
bool readId(const std::string& text, MasterId* id) {
  if (text.empty() || text.size() > 5) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n >= kNoId) return false;
  *id = static_cast<MasterId>(n);
  return true;
}

// The summary as an appointment text: Windows-1252, control characters
// (line breaks, tabs) as blanks, at most 100 characters.
std::string appointmentText(const char* summary, bool* cut) {
  // Converting comes before cutting: in Windows-1252 one byte is one character, so the cut at 100
  // cannot split a character as it could in UTF-8.
  std::string text = utf8ToAnsi(summary ? summary : "");
  for (char& c : text) {
    // Without the cast, letters such as ü (0xFC) would be negative where char is signed, and would
    // be blanked as control characters.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  *cut = text.size() > static_cast<std::size_t>(AppointmentRecord::kMaxTextLength);
  if (*cut) text.resize(AppointmentRecord::kMaxTextLength);
  return text;
}

// 32-bit FNV-1a; the unsigned multiplication wraps around by design. The result becomes part of
// stored UIDs, so it has to stay the same between runs and builds. With another hash, events
// imported earlier would get new UIDs and no longer be recognised.
std::uint32_t fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// Minutes 5..1440 in five-minute steps, else 0.
int untimedDurationOf(const std::string& text) {
  // "1440" gives 1440, while "1445" (above a day), "47" (off the grid) and "-5" (no digit) give 0,
  // which untimedDurationIn takes as "use the area's duration".
  if (text.empty() || text.size() > 4) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 5 && n <= 24 * 60 && n % 5 == 0 ? n : 0;
}

// The month is tested before daysInMonth is called, so that function sees months 1 to 12 here.
bool validDay(const icaltimetype& t) {
  return t.year >= Calendar::firstYear() && t.year <= Calendar::lastYear() && t.month >= 1 &&
         t.month <= 12 && t.day >= 1 && t.day <= Calendar::daysInMonth(t.month, t.year);
}

// Seconds since the epoch of an instant; a floating time as if in UTC.
long long secondsOf(icaltimetype t) {
  // The argument is a copy, so the conversion does not reach the caller's value.
  if (t.zone && !icaltime_is_utc(t)) t = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
  return static_cast<long long>(icaltime_as_timet(t));
}

DayNumber dayOf(const icaltimetype& t) { return Calendar::dayNumberOf(t.day, t.month, t.year); }

// The zone of a date-time property's TZID: a VTIMEZONE of the calendar
// around the event, else libical's zone of that name; `fallback` without
// TZID or when the name is unknown.
icaltimetype withZone(icalproperty* p, icaltimetype t, const icaltimezone* fallback) {
  // A date, a UTC time or a time that already has a zone needs no lookup. A time without TZID is
  // returned as floating; the fallback is used just when a TZID is there but names no zone that
  // can be found.
  if (t.is_date || icaltime_is_utc(t) || t.zone) return t;
  icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
  if (!tzid) return t;
  const char* name = icalparameter_get_tzid(tzid);
  const icaltimezone* zone = nullptr;
  if (name) {
    // The VTIMEZONEs are siblings of the event, so the search starts from the outermost component.
    // The calendar's own definition goes before a built-in zone of the same name, because the
    // file's times were written against it.
    icalcomponent* root = icalproperty_get_parent(p);
    while (root && icalcomponent_get_parent(root)) root = icalcomponent_get_parent(root);
    if (root) zone = icalcomponent_get_timezone(root, name);
    if (!zone) zone = zoneByName(name);
    if (!zone) zone = icaltimezone_get_builtin_timezone_from_tzid(name);
  }
  t.zone = zone ? zone : fallback;
  return t;
}

// Every occurrence start of the event: DTSTART, the RRULEs' and the
// RDATEs' starts, less EXDATEs, in time order.
struct Occurrences {
  // Holds DTSTART first while the list is being gathered; the time order comes with the final
  // sort.
  std::vector<icaltimetype> starts;
  bool truncated = false;
  // Set when a rule cannot be read or iterated. The caller then refuses the whole event, so the
  // starts gathered alongside do not matter.
  bool brokenRule = false;
};

// A start compared by its instant (timed) or its date (all-day).
bool sameStart(const icaltimetype& a, const icaltimetype& b) {
  // One plain date is enough to compare by day: EXDATE 20240310 also removes the occurrence
  // 20240310T090000. Each side's date is taken in its own zone.
  if (a.is_date || b.is_date) return a.year == b.year && a.month == b.month && a.day == b.day;
  return icaltime_compare(a, b) == 0;
}

// An invalid date counts as beyond just when its year is past the calendar. An RDATE before the
// first calendar year is therefore kept here and reported later by the validDay test in
// appointmentsFromEvent. With `until` at day 1000, day 1001 still passes and 1002 does not.
bool beyond(const icaltimetype& t, DayNumber until) {
  // Compared in the occurrence's own zone with a day's margin; the exact
  // test follows after conversion to local time.
  if (!validDay(t)) return t.year > Calendar::lastYear() || t.year > 9000;
  return dayOf(t) > until + 1;
}

// Starts are gathered from DTSTART, the rules and the RDATEs, then thinned by EXDATEs and
// duplicates, then sorted, then cut to the limit. That order matters: exclusions can hit a start
// from each source, and the final cut has to drop the latest ones.
Occurrences occurrencesOf(icalcomponent* event, icaltimetype dtstart, DayNumber until,
                          int maxOccurrences) {
  Occurrences out;
  out.starts.push_back(dtstart);
  // One start more than allowed is let in, so that the size test at the end can notice the excess:
  // for a limit of 1000, up to 1001 are gathered.
  const std::size_t cap = static_cast<std::size_t>(maxOccurrences) + 1;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    if (rule.freq == ICAL_NO_RECURRENCE) {
      out.brokenRule = true;
      continue;
    }
    icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
    if (!it) {
      out.brokenRule = true;
      continue;
    }
    // A guard against rules that step without end and never reach a date
    // (FREQ=SECONDLY, impossible BY parts): the walk stops after this many
    // steps.
    int steps = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(it)) {
      if (++steps > 100000 || beyond(t, until)) break;
      // DTSTART is in the list from the outset, whether or not the rule yields it; the iterator's
      // own copy is skipped so that it does not use up a place under the cap.
      if (sameStart(t, dtstart)) continue;
      if (out.starts.size() >= cap) {
        out.truncated = true;
        break;
      }
      out.starts.push_back(t);
    }
    // Both breaks above leave just the inner loop, so the iterator is released however the walk
    // ends.
    icalrecur_iterator_free(it);
  }
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
    struct icaldatetimeperiodtype value = icalproperty_get_rdate(p);
    icaltimetype t = value.time;
    // An RDATE holds either a time or a period. For a period its start alone is used; the
    // occurrence gets the event's own length, like the others.
    if (icaltime_is_null_time(t)) t = value.period.start;
    if (icaltime_is_null_time(t)) continue;
    t = withZone(p, t, dtstart.zone);
    // RDATEs may stand in any order, so a late one is skipped and the walk goes on, unlike the
    // rule's ascending dates, where the first late one ends it.
    if (beyond(t, until)) continue;
    if (out.starts.size() >= cap) {
      out.truncated = true;
      break;
    }
    out.starts.push_back(t);
  }
  std::vector<icaltimetype> excluded;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
    // An EXDATE goes through the same zone lookup as DTSTART's other dates, so that both sides of
    // sameStart mean the same instant.
    icaltimetype t = withZone(p, icalproperty_get_exdate(p), dtstart.zone);
    excluded.push_back(t);
  }
  std::vector<icaltimetype> kept;
  for (const icaltimetype& t : out.starts) {
    bool drop = false;
    for (const icaltimetype& x : excluded) drop = drop || sameStart(t, x);
    // Two rules, or a rule and an RDATE, can yield the same start. Kept twice, it would produce
    // two appointments with the same UID.
    for (const icaltimetype& k : kept) drop = drop || sameStart(t, k);
    if (!drop) kept.push_back(t);
  }
  std::sort(kept.begin(), kept.end(), [](const icaltimetype& a, const icaltimetype& b) {
    return icaltime_compare(a, b) < 0;
  });
  out.starts = std::move(kept);
  // Because the list is sorted by now, resizing drops the latest starts.
  if (out.starts.size() > static_cast<std::size_t>(maxOccurrences)) {
    out.starts.resize(static_cast<std::size_t>(maxOccurrences));
    out.truncated = true;
  }
  return out;
}

// The wall-clock time of `t` in the store's zone; floating stays as is.
icaltimetype toLocal(icaltimetype t, icaltimezone* local) {
  if (t.is_date) return t;
  if (!t.zone && !icaltime_is_utc(t)) return t;  // floating
  return icaltime_convert_to_zone(t, local);
}

std::string dateText(const icaltimetype& t) {
  return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string timeText(const icaltimetype& t) {
  return dateText(t) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

// Whether the event's properties hold a fault that changes its meaning:
// libical drops a property whose value it cannot read and notes it as
// X-LIC-ERROR. Such an event is refused as a whole; an unknown property
// (a name libical does not know) is only remarked.
bool checkParseErrors(icalcomponent* event, int line, EventReading* out,
                      std::string* fault) {
  // The first fault's text is kept for the message. The loop still runs to the end, so that
  // unknown properties behind it are remarked too. *fault is written just when the result is
  // false.
  bool fatal = false;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    std::string message = text ? text : "";
    icalparameter* kind = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
    const bool unknownName =
        kind && icalparameter_get_xlicerrortype(kind) == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR;
    if (unknownName) {
      out->problems.push_back({line, "Unbekannte Eigenschaft übergangen: " + message, false});
    } else if (!fatal) {
      fatal = true;
      *fault = message;
    }
  }
  return !fatal;
}

}  // namespace

// --- Writing ---------------------------------------------------------------------

icalcomponent* eventFromAppointment(const Appointment& a, const EventExtras& extras,
                                    icaltimezone* zone, icaltimetype stamp) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  const AppointmentRecord& r = a.record;
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(extras.uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));

  int day = 1, month = 1, year = 2000;
  Calendar::dateOf(r.date, day, month, year);
  icaltimetype start = icaltime_null_time();
  start.year = year;
  start.month = month;
  start.day = day;
  if (r.startTime >= 0) {
    start.is_date = 0;
    // startTime counts minutes from midnight: 570 becomes hour 9, minute 30.
    start.hour = r.startTime / 60;
    start.minute = r.startTime % 60;
    icalproperty* dtstart;
    // A UTC time is marked by its zone and written with a trailing Z, so it carries no TZID.
    if (zone == icaltimezone_get_utc_timezone()) {
      start.zone = zone;
      dtstart = icalproperty_new_dtstart(start);
    } else {
      // The wall-clock time with its zone's TZID; the VTIMEZONE of that
      // TZID is in the calendar around the event.
      dtstart = icalproperty_new_dtstart(start);
      icalproperty_add_parameter(dtstart, icalparameter_new_tzid(zoneTzid(zone).c_str()));
    }
    icalcomponent_add_property(event, dtstart);
    // The record counts minutes, libical seconds: 45 minutes are passed as 2700.
    icalcomponent_add_property(
        event, icalproperty_new_duration(icaldurationtype_from_int(r.duration * 60)));
  } else {
    start.is_date = 1;
    icalcomponent_add_property(event, icalproperty_new_dtstart(start));
    icalcomponent_add_property(event,
                               icalproperty_new_duration(icaldurationtype_from_int(kDaySeconds)));
    // The all-day event's DURATION is the day; the appointment's own length
    // would be lost without a property of its own.
    icalcomponent_add_property(event,
                               xProperty("X-LUMORASK-DURATION", std::to_string(r.duration)));
  }
  icalcomponent_add_property(event, icalproperty_new_summary(ansiToUtf8(r.textString()).c_str()));
  // An empty name writes no CATEGORIES. The area goes first because the reader keeps the order and
  // byName tries the names in that order.
  for (const std::string* name : {&extras.areaName, &extras.departmentName}) {
    if (!name->empty()) icalcomponent_add_property(event, icalproperty_new_categories(name->c_str()));
  }
  if (!extras.areaName.empty())
    icalcomponent_add_property(event, icalproperty_new_location(extras.areaName.c_str()));
  // The ids are written even when the names are missing. On import an id found in the master data
  // goes before the names, so a renamed area is still matched.
  icalcomponent_add_property(event, xProperty("X-LUMORASK-AREA", std::to_string(r.area)));
  icalcomponent_add_property(event,
                             xProperty("X-LUMORASK-DEPARTMENT", std::to_string(r.department)));
  // The rule goes out twice, as syntax text and as raw bytes. importCalendar takes the bytes when
  // they agree with the text, so both have to describe the same rule.
  if (!r.recurrence.isEmpty()) {
    std::uint8_t block[RecurrenceRule::kSize];
    r.recurrence.write(block);
    icalcomponent_add_property(event, xProperty("X-LUMORASK-RULE", extras.ruleSyntax));
    if (!extras.ruleDescription.empty()) {
      icalcomponent_add_property(
          event, xProperty("X-LUMORASK-RULE-DESCRIPTION", extras.ruleDescription));
    }
    icalcomponent_add_property(event,
                               xProperty("X-LUMORASK-RULE-DATA", hexOf(block, sizeof block)));
  }
  return event;
}

// --- Reading ---------------------------------------------------------------------

std::string occurrenceKey(icaltimetype start) {
  // 2024-07-01 09:00 in a zone two hours ahead of UTC gives "20240701T070000Z", the same time
  // floating "20240701T090000", and an all-day start "20240701". These keys end up in stored UIDs,
  // so changing their form would cut the link to appointments already imported.
  char text[32];
  if (start.is_date) {
    std::snprintf(text, sizeof text, "%04d%02d%02d", start.year, start.month, start.day);
    return text;
  }
  // A floating time has no offset to convert by; it keeps its clock time and goes without the Z,
  // which also keeps it apart from a UTC key.
  const bool floating = !start.zone && !icaltime_is_utc(start);
  if (!floating) start = icaltime_convert_to_zone(start, icaltimezone_get_utc_timezone());
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%s", start.year, start.month,
                start.day, start.hour, start.minute, start.second, floating ? "" : "Z");
  return text;
}

// Built like the key of a normal occurrence, so that it equals the key of the start it replaces,
// even if the RECURRENCE-ID is in another zone than DTSTART.
std::string recurrenceIdKey(icalcomponent* event) {
  icalproperty* p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
  if (!p) return std::string();
  icaltimetype dtstart = icalcomponent_get_dtstart(event);
  return occurrenceKey(withZone(p, icalproperty_get_recurrenceid(p), dtstart.zone));
}

std::string eventUid(icalcomponent* event) {
  const char* uid = icalcomponent_get_uid(event);
  if (uid && *uid) {
    const std::string value = uid;
    // Room is left for the suffix of an occurrence.
    if (value.size() <= 900 && isStorableUid(value)) return value;
    // A UID that is too long or not storable is replaced by its hash. The same UID gives the same
    // replacement at each import, and the "lumo-uid-" prefix keeps it apart from the UIDs built
    // below from start and summary.
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", fnv1a(value));
    return std::string("lumo-uid-") + hash + "@import";
  }
  // No UID: one from what the event says, the same at every import.
  const icaltimetype start = icalcomponent_get_dtstart(event);
  // An event without UID is known by start and summary alone, so changing either one makes it a
  // different event to the next import.
  const char* summary = icalcomponent_get_summary(event);
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x",
                fnv1a(occurrenceKey(start) + "|" + (summary ? summary : "")));
  return std::string("lumo-") + hash + "@import";
}

std::int16_t untimedDurationIn(const EventAppointment& e, std::int16_t areaDuration) {
  return e.untimedDuration > 0 ? static_cast<std::int16_t>(e.untimedDuration) : areaDuration;
}

// Checks on the event as a whole come first and return before an appointment has been added.
// Inside the occurrence loop a refusal skips just that occurrence. Each refusal leaves a problem
// with `refused` set, while remarks leave it false.
void appointmentsFromEvent(icalcomponent* event, int line, const EventReadOptions& options,
                           const std::set<std::string>& replaced, EventReading* out) {
  setUpIcal();
  icaltimezone* local = options.localZone ? options.localZone : localTimeZone();
  std::string fault;
  if (!checkParseErrors(event, line, out, &fault)) {
    out->problems.push_back({line, "Fehlerhafter Termin nicht übernommen: " + fault, true});
    return;
  }
  const std::string uid = eventUid(event);
  const char* rawSummary = icalcomponent_get_summary(event);
  const std::string label = rawSummary ? std::string("\"") + rawSummary + "\"" : "ohne Titel";
  if (icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY) == nullptr) {
    out->problems.push_back({line, "Termin " + label + " ohne Beginn (DTSTART) nicht übernommen",
                             true});
    return;
  }
  if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
    out->problems.push_back({line, "Abgesagter Termin " + label + " nicht übernommen", true});
    return;
  }
  const icaltimetype dtstart = icalcomponent_get_dtstart(event);
  // validDay is needed besides libical's own test: a date can be correct and still lie outside the
  // years the calendar covers.
  if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart) || !validDay(dtstart)) {
    out->problems.push_back({line, "Termin " + label + " mit ungültigem Beginn nicht übernommen",
                             true});
    return;
  }
  {
    icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    // A TZID without a resolved zone would otherwise pass as a floating time and be stored at the
    // wrong hour without notice.
    if (tzid && !dtstart.zone && !dtstart.is_date) {
      const char* name = icalparameter_get_tzid(tzid);
      out->problems.push_back(
          {line, "Termin " + label + ": unbekannte Zeitzone " + (name ? name : "") +
                     ", nicht übernommen", true});
      return;
    }
  }

  // The length: DTEND or DURATION; without either a timed event has none
  // and an all-day event lasts its day.
  int seconds = 0;
  int days = 1;
  const bool allDay = dtstart.is_date != 0;
  {
    const bool hasEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) != nullptr;
    const bool hasDuration =
        icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY) != nullptr;
    if (hasEnd) {
      const icaltimetype end = icalcomponent_get_dtend(event);
      if (allDay) {
        // DTEND of an all-day event is the day after its last: 10 to 13 July is 3 days, the 10th,
        // 11th and 12th.
        if (end.is_date && validDay(end)) days = dayOf(end) - dayOf(dtstart);
        else days = 1;
      } else {
        // In UTC seconds, so that a change of summer time in between counts.
        icaltimetype e = end;
        if (!e.zone && !icaltime_is_utc(e) && !e.is_date) e.zone = dtstart.zone;
        // An event from 01:30 to 03:30 in the night the clocks jump from 2 to 3 measures 3600
        // seconds, not 7200.
        const double span = static_cast<double>(secondsOf(e)) - secondsOf(dtstart);
        // Limited while still a double, since casting a value too large for int is undefined. The
        // limits lie far outside a day, so such an event is still refused as too long or as ending
        // before its start.
        seconds = span > 1e9 ? 1000000000 : span < -1e9 ? -1000000000 : static_cast<int>(span);
      }
    } else if (hasDuration) {
      const struct icaldurationtype d = icalcomponent_get_duration(event);
      const long long total = static_cast<long long>(icaldurationtype_as_int(d));
      // Whole days count: 36 hours are 129600 / 86400 = 1 day. Less than a day gives 0 and is
      // raised to 1 below.
      if (allDay) days = static_cast<int>(total / kDaySeconds);
      else seconds = total > 1000000000LL ? 1000000000
                     : total < -1000000000LL ? -1000000000 : static_cast<int>(total);
    }
    if (allDay && days < 1) days = 1;
    if (!allDay && seconds < 0) {
      out->problems.push_back({line, "Termin " + label + " endet vor seinem Beginn, nicht übernommen",
                               true});
      return;
    }
  }
  if (allDay && days > kMaxAllDayDays) {
    out->problems.push_back(
        {line, "Ganztägiger Termin " + label + " über mehr als ein Jahr nicht übernommen", true});
    return;
  }

  const bool series =
      icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) != nullptr ||
      icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr;
  const bool isOverride =
      icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
  std::string baseUid = uid;
  // An event that replaces one occurrence gets the UID that occurrence would have had, so a moved
  // occurrence updates the appointment stored earlier. The key comes from RECURRENCE-ID, the
  // original start, not from the new DTSTART.
  if (isOverride) baseUid = uid + "#" + recurrenceIdKey(event);

  Occurrences occurrences;
  if (series && !isOverride) {
    occurrences = occurrencesOf(event, dtstart, options.until,
                                options.maxOccurrences > 0 ? options.maxOccurrences : 1);
    if (occurrences.brokenRule) {
      out->problems.push_back({line, "Termin " + label + ": ungültige Wiederholungsregel", true});
      return;
    }
  } else {
    occurrences.starts.push_back(dtstart);
  }

  bool cut = false;
  const std::string text = appointmentText(rawSummary, &cut);
  if (cut) out->problems.push_back({line, "Text von " + label + " auf 100 Zeichen gekürzt", false});

  // Holds what the occurrences have in common; each one starts from a copy and adds its date, time
  // and UID.
  EventAppointment model;
  model.line = line;
  model.hasArea = readId(xValue(event, "X-LUMORASK-AREA"), &model.area);
  model.hasDepartment = readId(xValue(event, "X-LUMORASK-DEPARTMENT"), &model.department);
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    const char* value = icalproperty_get_categories(p);
    if (value && *value) model.names.push_back(value);
  }
  if (const char* location = icalcomponent_get_location(event)) {
    if (*location) model.names.push_back(location);
  }
  if (allDay) model.untimedDuration = untimedDurationOf(xValue(event, "X-LUMORASK-DURATION"));
  // The occurrences of a series are already dated one by one, so they carry no rule of their own.
  if (!series) {
    model.ruleSyntax = xValue(event, "X-LUMORASK-RULE");
    model.ruleData = xValue(event, "X-LUMORASK-RULE-DATA");
  }

  for (const icaltimetype& occurrence : occurrences.starts) {
    // The key is taken from the original start, before the conversion to local time, so it does
    // not depend on the store's zone.
    const std::string key = occurrenceKey(occurrence);
    if (series && replaced.count(key)) continue;
    const std::string occurrenceUid = series ? uid + "#" + key : baseUid;
    const icaltimetype wall = toLocal(occurrence, local);
    // Converting can move the day: 23:30 UTC on the calendar's last day falls into the next year
    // one hour further east.
    if (!validDay(wall)) {
      out->problems.push_back({line, "Termin " + label + " außerhalb des Kalenders nicht übernommen",
                               true});
      continue;
    }
    // The exact limit, now in local days; occurrencesOf left a day's margin.
    if (series && dayOf(wall) > options.until) continue;

    EventAppointment base = model;
    base.appointment = Appointment::makeNew(dayOf(wall), 0);
    base.appointment.record.setText(text);
    if (allDay) {
      for (int k = 0; k < days; ++k) {
        EventAppointment each = base;
        each.appointment.record.date = dayOf(wall) + k;
        // The days ascend, so the first one past the calendar ends the loop.
        if (each.appointment.record.date > Calendar::lastDayNumber()) break;
        // The first day keeps the plain UID. An event that later grows from one day to three is
        // then still matched by its first day, and just "+1" and "+2" are new.
        each.uid = k == 0 ? occurrenceUid : occurrenceUid + "+" + std::to_string(k);
        out->appointments.push_back(std::move(each));
      }
      continue;
    }

    const int startMinute = wall.hour * 60 + wall.minute;
    // Also bounds the minutes to 1440, so the casts to 16 bits below cannot overflow. Exactly one
    // day passes here and fits if it starts at midnight.
    if (seconds > kDaySeconds) {
      out->problems.push_back({line, "Termin " + label + " am " + timeText(wall) +
                                         " dauert länger als einen Tag, nicht übernommen",
                               true});
      continue;
    }
    // Whole minutes: a second's rest lengthens to the next minute.
    int minutes = (seconds + 59) / 60;
    int start = startMinute;
    // 9:02 is minute 542: rounded up it is (108 + 1) * 5 = 545, rounded down 108 * 5 = 540.
    if (start % 5 != 0) start = options.roundUp ? (start / 5 + 1) * 5 : start / 5 * 5;
    // Remembered before the rounding, so that importCalendar can ask the user and round from the
    // true length. A length of zero is rounded as well but leaves 0 here, so it prompts no
    // question.
    const int offGrid = minutes % 5 != 0 ? minutes : 0;
    if (minutes % 5 != 0 || minutes == 0)
      minutes = roundedDuration(static_cast<std::int16_t>(minutes), options.roundUp);
    // Both the rounded and the real end must stay within the day. Starting at 23:58 for 5 minutes
    // and rounding down gives 1435 + 5 = 1440, which fits, but the real end is 1438 + 5 = 1443, so
    // the occurrence is refused.
    if (start + minutes > 24 * 60 || startMinute + (seconds + 59) / 60 > 24 * 60) {
      out->problems.push_back({line, "Termin " + label + " am " + timeText(wall) +
                                         " geht über Mitternacht, nicht übernommen",
                               true});
      continue;
    }
    EventAppointment each = base;
    each.uid = occurrenceUid;
    each.appointment.record.startTime = static_cast<std::int16_t>(start);
    each.appointment.record.duration = static_cast<std::int16_t>(minutes);
    each.offGridMinutes = offGrid;
    out->appointments.push_back(std::move(each));
  }
  // The starts within the limit have been handled above; this reports that there were more.
  if (occurrences.truncated) {
    out->problems.push_back({line, "Termin " + label + ": mehr als " +
                                       std::to_string(options.maxOccurrences) +
                                       " Wiederholungen, die weiteren nicht übernommen",
                             true});
  }
}
