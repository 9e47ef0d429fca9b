// Converting between one appointment and one VEVENT.
#include "ical/ical_event.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <strings.h>

#include "calendar/calendar.h"
#include "clipboard/duration_rounding.h"
#include "common/codepage.h"
#include "common/storable_text.h"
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

DayNumber dayOf(const icaltimetype& t) { return Calendar::dayNumberOf(t.day, t.month, t.year); }

// The zone of a date-time property's TZID: a VTIMEZONE of the calendar
// around the event, else the zone that name stands for (local_time_zone.h);
// `fallback` without TZID or when the name is unknown.
icaltimetype withZone(icalproperty* p, icaltimetype t, const icaltimezone* fallback) {
  if (t.is_date || icaltime_is_utc(t) || t.zone) return t;
  icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
  if (!tzid) return t;
  const char* name = icalparameter_get_tzid(tzid);
  const icaltimezone* zone = nullptr;
  if (name) {
    icalcomponent* root = icalproperty_get_parent(p);
    while (root && icalcomponent_get_parent(root)) root = icalcomponent_get_parent(root);
    if (root) zone = icalcomponent_get_timezone(root, name);
    if (!zone) zone = zoneForTzid(name);
  }
  t.zone = zone ? zone : fallback;
  return t;
}

// A start compared by its instant (timed) or its date (all-day).
bool sameStart(const icaltimetype& a, const icaltimetype& b) {
  // One plain date is enough to compare by day: EXDATE 20240310 also removes the occurrence
  // 20240310T090000. Each side's date is taken in its own zone.
  if (a.is_date || b.is_date) return a.year == b.year && a.month == b.month && a.day == b.day;
  return icaltime_compare(a, b) == 0;
}

// The window an occurrence must fall into before its exact local day is
// known: a day's margin either side for the zone's shift.
struct Window {
  bool openEnded = false;
  DayNumber from = 0;
  DayNumber until = 0;
  icaltimezone* local = nullptr;  // the store's zone, for the exact day
};

icaltimetype toLocal(icaltimetype t, icaltimezone* local);

// Whether the occurrence's day in the store's zone lies in the window (an
// occurrence of a series that ends of itself always does).
bool insideWindow(const icaltimetype& t, const Window& w) {
  if (!w.openEnded) return true;
  const icaltimetype wall = toLocal(t, w.local);
  if (!validDay(wall)) return false;
  return dayOf(wall) >= w.from && dayOf(wall) <= w.until;
}

bool beforeWindow(const icaltimetype& t, const Window& w) {
  return w.openEnded && validDay(t) && dayOf(t) < w.from - 1;
}

bool beyondWindow(const icaltimetype& t, const Window& w) {
  if (!validDay(t)) return t.year > Calendar::lastYear();
  return w.openEnded && dayOf(t) > w.until + 1;
}

// Whether every RRULE of the event ends (COUNT or UNTIL): a series with
// RDATEs only ends too.
bool endsOfItself(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    const struct icalrecurrencetype rule = icalproperty_get_rrule(p);
    if (rule.count <= 0 && icaltime_is_null_time(rule.until)) return false;
  }
  return true;
}

// Every occurrence start of the event inside its window: DTSTART, the
// RRULEs' and the RDATEs' starts, less EXDATEs, in time order, at most
// `maxOccurrences` (`truncated` says more were there).
struct Occurrences {
  // Holds DTSTART first while the list is being gathered; the time order comes with the final
  // sort.
  std::vector<icaltimetype> starts;
  bool truncated = false;
  // Set when a rule cannot be read or iterated. The caller then refuses the whole event, so the
  // starts gathered alongside do not matter.
  bool brokenRule = false;
};

// The rule's starts inside the window, appended to `out` up to `limit`.
void expandRule(icalproperty* p, icaltimetype dtstart, const Window& window, std::size_t limit,
                Occurrences* out) {
  struct icalrecurrencetype rule = icalproperty_get_rrule(p);
  if (rule.freq == ICAL_NO_RECURRENCE) {
    out->brokenRule = true;
    return;
  }
  icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
  if (!it) {
    out->brokenRule = true;
    return;
  }
  // An open-ended series that began long ago is entered at its window, not
  // walked from its first day (a minutely series from 2022 has millions).
  if (window.openEnded && validDay(dtstart) && dayOf(dtstart) < window.from - 1) {
    icaltimetype entry = dtstart;
    int d, m, y;
    Calendar::dateOf(window.from - 1, d, m, y);
    entry.year = y;
    entry.month = m;
    entry.day = d;
    if (!entry.is_date) entry.hour = entry.minute = entry.second = 0;
    icalrecur_iterator_set_start(it, entry);
  }
  // A guard against rules that step without end and never reach a date
  // (FREQ=SECONDLY, impossible BY parts): the walk stops after this many
  // steps.
  int steps = 0;
  for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
       t = icalrecur_iterator_next(it)) {
    if (++steps > 100000 || beyondWindow(t, window)) break;
    if (sameStart(t, dtstart) || beforeWindow(t, window) || !insideWindow(t, window)) continue;
    if (out->starts.size() >= limit) {
      out->truncated = true;
      break;
    }
    out->starts.push_back(t);
  }
  icalrecur_iterator_free(it);
}

Occurrences occurrencesOf(icalcomponent* event, icaltimetype dtstart, const Window& window,
                          int maxOccurrences) {
  Occurrences out;
  std::vector<icaltimetype> excluded;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
    excluded.push_back(withZone(p, icalproperty_get_exdate(p), dtstart.zone));
  }
  // Room for the excluded ones, so that the cap counts what is taken.
  const std::size_t limit = static_cast<std::size_t>(maxOccurrences) + excluded.size() + 1;
  if (insideWindow(dtstart, window)) out.starts.push_back(dtstart);
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    expandRule(p, dtstart, window, limit, &out);
  }
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
    struct icaldatetimeperiodtype value = icalproperty_get_rdate(p);
    icaltimetype t = value.time;
    if (icaltime_is_null_time(t)) t = value.period.start;
    if (icaltime_is_null_time(t)) continue;
    t = withZone(p, t, dtstart.zone);
    if (!insideWindow(t, window)) continue;
    if (out.starts.size() >= limit) {
      out.truncated = true;
      break;
    }
    out.starts.push_back(t);
  }
  std::vector<icaltimetype> kept;
  for (const icaltimetype& t : out.starts) {
    bool drop = false;
    for (const icaltimetype& x : excluded) drop = drop || sameStart(t, x);
    for (const icaltimetype& k : kept) drop = drop || sameStart(t, k);
    if (!drop) kept.push_back(t);
  }
  std::sort(kept.begin(), kept.end(), [](const icaltimetype& a, const icaltimetype& b) {
    return icaltime_compare(a, b) < 0;
  });
  out.starts = std::move(kept);
  if (out.starts.size() > static_cast<std::size_t>(maxOccurrences)) {
    out.starts.resize(static_cast<std::size_t>(maxOccurrences));
    out.truncated = true;
  }
  return out;
}

// The instant of a zoned wall-clock time in UTC, as RFC 5545 reads it: a
// wall-clock time the zone passes twice (the hour the clocks go back) is
// the first of the two; one it skips (the hour they go forward) takes the
// offset in force before the gap, so 02:30 reads as 03:30 afterwards.
icaltimetype utcOf(icaltimetype t) {
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  if (t.is_date || !t.zone || icaltime_is_utc(t)) return t;
  icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
  auto offsetNear = [&](int hours) {
    icaltimetype near = t;
    near.zone = nullptr;
    icaltime_adjust(&near, 0, hours, 0, 0);
    int daylight = 0;
    return icaltimezone_get_utc_offset(zone, &near, &daylight);
  };
  auto withOffset = [&](int offset) {
    icaltimetype out = t;
    out.zone = nullptr;
    icaltime_adjust(&out, 0, 0, 0, -offset);
    out.zone = utc;
    return out;
  };
  const int before = offsetNear(-3), after = offsetNear(3);
  for (const int offset : {before, after}) {
    const icaltimetype instant = withOffset(offset);
    const icaltimetype back = icaltime_convert_to_zone(instant, zone);
    if (back.hour == t.hour && back.minute == t.minute && back.day == t.day) return instant;
  }
  return withOffset(before);
}

// Seconds since the epoch of an instant; a floating time as if in UTC.
long long secondsOf(icaltimetype t) {
  t = utcOf(t);
  if (!t.zone) t.zone = icaltimezone_get_utc_timezone();
  return static_cast<long long>(icaltime_as_timet(t));
}

// The wall-clock time of `t` in the store's zone; floating stays as is.
icaltimetype toLocal(icaltimetype t, icaltimezone* local) {
  if (t.is_date) return t;
  if (!t.zone && !icaltime_is_utc(t)) return t;  // floating
  return icaltime_convert_to_zone(utcOf(t), local);
}

bool validClock(const icaltimetype& t) {
  return t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                       t.second >= 0 && t.second <= 60);
}

std::string dateText(const icaltimetype& t) {
  return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string dayText(DayNumber day) {
  int d, m, y;
  Calendar::dateOf(day, d, m, y);
  return twoDigits(d) + "." + twoDigits(m) + "." + std::to_string(y);
}

std::string timeText(const icaltimetype& t) {
  return dateText(t) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

// The property a libical message is about ("... in DTEND property ...",
// "No value for URL property ..."), "" when it names none.
std::string propertyOfMessage(const std::string& message) {
  const std::size_t at = message.find(" property");
  if (at == std::string::npos || at == 0) return std::string();
  const std::size_t start = message.rfind(' ', at - 1);
  return message.substr(start == std::string::npos ? 0 : start + 1,
                        at - (start == std::string::npos ? 0 : start + 1));
}

// Properties whose loss changes when or whether the event takes place. An
// empty SUMMARY, UID or SEQUENCE is no such loss: the event is then one
// without title, without UID (never merged) or of the first version.
bool meaningful(const std::string& property) {
  static const char* const kNames[] = {"DTSTART", "DTEND",  "DURATION", "RRULE",
                                       "RDATE",   "EXDATE", "STATUS",   "RECURRENCE-ID"};
  for (const char* name : kNames) {
    if (strcasecmp(property.c_str(), name) == 0) return true;
  }
  return false;
}

// Whether the event's properties hold a fault that changes its meaning:
// libical drops a property whose value it cannot read and notes it as
// X-LIC-ERROR. Such an event is refused as a whole when the property was
// one that says when it takes place; a dropped property of no such weight
// (an empty URL, an unknown name) is only remarked.
bool checkParseErrors(icalcomponent* event, int line, EventReading* out,
                      std::string* fault) {
  bool fatal = false;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    std::string message = text ? text : "";
    icalparameter* kind = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
    const bool unknownName =
        kind && icalparameter_get_xlicerrortype(kind) == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR;
    const std::string property = propertyOfMessage(message);
    if (unknownName) {
      out->problems.push_back({line, "Unbekannte Eigenschaft übergangen: " + message, false});
    } else if (!property.empty() && !meaningful(property)) {
      out->problems.push_back({line, "Eigenschaft übergangen: " + message, false});
    } else if (!fatal) {
      fatal = true;
      *fault = message;
    }
  }
  return !fatal;
}

// --- The steps of reading one event ------------------------------------------

// What the event is, checked before anything is expanded.
struct EventFrame {
  std::string uid;
  std::string label;  // "\"summary\"" or "ohne Titel", for messages
  const char* summary = nullptr;
  icaltimetype dtstart = icaltime_null_time();
  bool allDay = false;
  bool series = false;
  bool isOverride = false;
  int seconds = 0;  // of a timed event
  int days = 1;     // of an all-day event
};

// The checks of DTSTART, the length and the status; false (with the
// problem or cancellation noted) when the event gives no appointment.
bool frameEvent(icalcomponent* event, int line, const EventReadOptions& options,
                const std::string& uid, EventReading* out, EventFrame* f) {
  std::string fault;
  if (!checkParseErrors(event, line, out, &fault)) {
    out->problems.push_back({line, "Fehlerhafter Termin nicht übernommen: " + fault, true});
    return false;
  }
  f->uid = uid;
  f->summary = icalcomponent_get_summary(event);
  f->label = f->summary ? std::string("\"") + f->summary + "\"" : "ohne Titel";
  f->isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
  if (options.cancelAll || icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
    out->cancels.push_back(
        {f->isOverride ? uid + "#" + recurrenceIdKey(event) : uid, !f->isOverride, line});
    return false;
  }
  icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  if (start == nullptr) {
    out->problems.push_back({line, "Termin " + f->label + " ohne Beginn (DTSTART) nicht übernommen",
                             true});
    return false;
  }
  f->dtstart = withZone(start, icalcomponent_get_dtstart(event), nullptr);
  const icaltimetype& dtstart = f->dtstart;
  if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart) || !validDay(dtstart) ||
      !validClock(dtstart)) {
    out->problems.push_back({line, "Termin " + f->label + " mit ungültigem Beginn nicht übernommen",
                             true});
    return false;
  }
  icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
  if (tzid && !dtstart.zone && !dtstart.is_date) {
    const char* name = icalparameter_get_tzid(tzid);
    out->problems.push_back({line, "Termin " + f->label + ": unbekannte Zeitzone " +
                                       (name ? name : "") + ", nicht übernommen",
                             true});
    return false;
  }
  f->allDay = dtstart.is_date != 0;

  // The length: DTEND or DURATION; without either a timed event has none
  // and an all-day event lasts its day.
  const bool hasEnd = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) != nullptr;
  const bool hasDuration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY) != nullptr;
  if (hasEnd) {
    icaltimetype end = icalcomponent_get_dtend(event);
    end = withZone(icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), end, nullptr);
    if (!validClock(end)) {
      out->problems.push_back({line, "Termin " + f->label + " mit ungültigem Ende nicht übernommen",
                               true});
      return false;
    }
    if (f->allDay) {
      f->days = end.is_date && validDay(end) ? dayOf(end) - dayOf(dtstart) : 1;
    } else {
      // In UTC seconds, so that a change of summer time in between counts.
      icaltimetype e = end;
      if (!e.zone && !icaltime_is_utc(e) && !e.is_date) e.zone = dtstart.zone;
      const double span = static_cast<double>(secondsOf(e)) - secondsOf(dtstart);
      f->seconds = span > 1e9 ? 1000000000 : span < -1e9 ? -1000000000 : static_cast<int>(span);
    }
  } else if (hasDuration) {
    const struct icaldurationtype d = icalcomponent_get_duration(event);
    const long long total = static_cast<long long>(icaldurationtype_as_int(d));
    if (f->allDay) f->days = static_cast<int>(total / kDaySeconds);
    else f->seconds = total > 1000000000LL ? 1000000000
                      : total < -1000000000LL ? -1000000000 : static_cast<int>(total);
  }
  if (f->allDay && f->days < 1) f->days = 1;
  if (!f->allDay && f->seconds < 0) {
    out->problems.push_back({line, "Termin " + f->label + " endet vor seinem Beginn, nicht übernommen",
                             true});
    return false;
  }
  if (f->allDay && f->days > kMaxAllDayDays) {
    out->problems.push_back(
        {line, "Ganztägiger Termin " + f->label + " über mehr als ein Jahr nicht übernommen", true});
    return false;
  }
  f->series = !f->isOverride &&
              (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) != nullptr ||
               icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr);
  return true;
}

// What every appointment of the event shares: text, names, ids, rule.
EventAppointment modelOf(icalcomponent* event, int line, const EventFrame& f, EventReading* out) {
  EventAppointment model;
  model.line = line;
  bool cut = false;
  model.textAdapted = false;
  {
    std::string text = storableText(f.summary ? f.summary : "", storedCharacterSet(),
                                    &model.textAdapted);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    cut = text.size() > static_cast<std::size_t>(AppointmentRecord::kMaxTextLength);
    if (cut) text.resize(AppointmentRecord::kMaxTextLength);
    model.appointment.record.setText(text);
  }
  if (cut) out->problems.push_back({line, "Text von " + f.label + " auf 100 Zeichen gekürzt", false});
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
  if (f.allDay) model.untimedDuration = untimedDurationOf(xValue(event, "X-LUMORASK-DURATION"));
  model.version.sequence = std::max(0, icalcomponent_get_sequence(event));
  if (icalcomponent_get_first_property(event, ICAL_DTSTAMP_PROPERTY)) {
    icaltimetype stamp = icalcomponent_get_dtstamp(event);
    if (!icaltime_is_null_time(stamp) && stamp.zone)
      stamp = icaltime_convert_to_zone(stamp, icaltimezone_get_utc_timezone());
    if (!icaltime_is_null_time(stamp)) {
      char text[24];
      std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", stamp.year, stamp.month,
                    stamp.day, stamp.hour, stamp.minute, stamp.second);
      model.version.stamp = text;
    }
  }
  if (!f.series) {
    model.ruleSyntax = xValue(event, "X-LUMORASK-RULE");
    model.ruleData = xValue(event, "X-LUMORASK-RULE-DATA");
  }
  return model;
}

// The appointments of one occurrence starting at local `wall`; false when
// it was refused (noted in `out`).
bool addOccurrence(const EventFrame& f, const EventAppointment& model, const icaltimetype& wall,
                   const std::string& occurrenceUid, const EventReadOptions& options,
                   EventReading* out) {
  const int line = model.line;
  EventAppointment base = model;
  const std::string text = model.appointment.record.textString();
  base.appointment = Appointment::makeNew(dayOf(wall), 0);
  base.appointment.record.setText(text);
  if (f.allDay) {
    for (int k = 0; k < f.days; ++k) {
      EventAppointment each = base;
      each.appointment.record.date = dayOf(wall) + k;
      if (each.appointment.record.date > Calendar::lastDayNumber()) break;
      each.uid = k == 0 ? occurrenceUid : occurrenceUid + "+" + std::to_string(k);
      out->appointments.push_back(std::move(each));
    }
    return true;
  }
  const int startMinute = wall.hour * 60 + wall.minute;
  if (f.seconds > kDaySeconds) {
    out->problems.push_back({line, "Termin " + f.label + " am " + timeText(wall) +
                                       " dauert länger als einen Tag, nicht übernommen",
                             true});
    return false;
  }
  // Whole minutes: a second's rest lengthens to the next minute.
  int minutes = (f.seconds + 59) / 60;
  int start = startMinute;
  if (start % 5 != 0) start = options.roundUp ? (start / 5 + 1) * 5 : start / 5 * 5;
  const int offGrid = minutes % 5 != 0 ? minutes : 0;
  if (minutes % 5 != 0 || minutes == 0)
    minutes = roundedDuration(static_cast<std::int16_t>(minutes), options.roundUp);
  if (start + minutes > 24 * 60 || startMinute + (f.seconds + 59) / 60 > 24 * 60) {
    out->problems.push_back({line, "Termin " + f.label + " am " + timeText(wall) +
                                       " geht über Mitternacht, nicht übernommen",
                             true});
    return false;
  }
  EventAppointment each = base;
  each.uid = occurrenceUid;
  each.appointment.record.startTime = static_cast<std::int16_t>(start);
  each.appointment.record.duration = static_cast<std::int16_t>(minutes);
  each.offGridMinutes = offGrid;
  out->appointments.push_back(std::move(each));
  return true;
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
  char text[32];
  if (start.is_date) {
    std::snprintf(text, sizeof text, "%04d%02d%02d", start.year, start.month, start.day);
    return text;
  }
  const bool floating = !start.zone && !icaltime_is_utc(start);
  if (!floating) start = icaltime_convert_to_zone(utcOf(start), icaltimezone_get_utc_timezone());
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%s", start.year, start.month,
                start.day, start.hour, start.minute, start.second, floating ? "" : "Z");
  return text;
}

std::string recurrenceIdKey(icalcomponent* event) {
  icalproperty* p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
  if (!p) return std::string();
  icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  icaltimetype dtstart = icalcomponent_get_dtstart(event);
  if (start) dtstart = withZone(start, dtstart, nullptr);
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

bool hasOwnUid(icalcomponent* event) {
  const char* uid = icalcomponent_get_uid(event);
  return uid && *uid;
}

namespace {

bool allDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// "YYYYMMDD", "YYYYMMDDTHHMMSS" or "YYYYMMDDTHHMMSSZ" (occurrenceKey).
bool isOccurrenceKey(const std::string& text, std::size_t from) {
  const std::size_t n = text.size() - from;
  if (n == 8) return allDigits(text, from, text.size());
  if (n != 15 && n != 16) return false;
  return allDigits(text, from, from + 8) && text[from + 8] == 'T' &&
         allDigits(text, from + 9, from + 15) && (n == 15 || text[from + 15] == 'Z');
}

}  // namespace

std::string baseUidOf(const std::string& uid) {
  std::string rest = uid;
  // The later days of an all-day event: "+1", "+2", ...
  const std::size_t plus = rest.rfind('+');
  if (plus != std::string::npos && plus > 0 && allDigits(rest, plus + 1, rest.size()))
    rest.resize(plus);
  const std::size_t hash = rest.rfind('#');
  if (hash != std::string::npos && hash > 0 && isOccurrenceKey(rest, hash + 1)) rest.resize(hash);
  return rest == uid ? std::string() : rest;
}

void appointmentsFromEvent(icalcomponent* event, int line, const EventReadOptions& options,
                           const std::set<std::string>& replaced, EventReading* out,
                           const std::string& givenUid) {
  setUpIcal();
  icaltimezone* local = options.localZone ? options.localZone : localTimeZone();
  EventFrame f;
  const std::string uid = givenUid.empty() ? eventUid(event) : givenUid;
  if (!frameEvent(event, line, options, uid, out, &f)) return;

  Window window;
  window.openEnded = f.series && !endsOfItself(event);
  window.from = options.from > 0 ? options.from : Calendar::firstDayNumber();
  window.until = options.until > 0 ? options.until : Calendar::lastDayNumber();
  window.local = local;
  const int cap = options.maxOccurrences > 0 ? options.maxOccurrences : 1;
  Occurrences occurrences;
  if (f.series) {
    occurrences = occurrencesOf(event, f.dtstart, window, cap);
    if (occurrences.brokenRule) {
      out->problems.push_back({line, "Termin " + f.label + ": ungültige Wiederholungsregel", true});
      return;
    }
  } else {
    occurrences.starts.push_back(f.dtstart);
  }
  const EventAppointment model = modelOf(event, line, f, out);
  const std::string ownUid = f.isOverride ? uid + "#" + recurrenceIdKey(event) : uid;

  int given = 0, refused = 0, replacedHere = 0;
  for (const icaltimetype& occurrence : occurrences.starts) {
    const std::string key = occurrenceKey(occurrence);
    if (f.series && replaced.count(key)) {
      ++replacedHere;
      continue;
    }
    const icaltimetype wall = toLocal(occurrence, local);
    if (!validDay(wall)) {
      out->problems.push_back({line, "Termin " + f.label + " außerhalb des Kalenders nicht übernommen",
                               true});
      ++refused;
      continue;
    }
    if (window.openEnded && (dayOf(wall) < window.from || dayOf(wall) > window.until)) continue;
    if (addOccurrence(f, model, wall, f.series ? uid + "#" + key : ownUid, options, out))
      ++given;
    else
      ++refused;
  }
  if (occurrences.truncated) {
    out->problems.push_back({line, "Termin " + f.label + ": mehr als " + std::to_string(cap) +
                                       " Wiederholungen" +
                                       (window.openEnded ? " von " + dayText(window.from) +
                                                               " bis " + dayText(window.until)
                                                         : std::string()) +
                                       ", die weiteren nicht übernommen",
                             true});
  }
  // Only an event read without refusal replaces what it stored before: a
  // copy is never removed for an occurrence that could not be taken.
  if (!f.isOverride && refused == 0)
    out->masters.push_back({uid, {}, window.openEnded, window.from, window.until, model.version});
  if (given == 0 && refused == 0 && replacedHere == 0 && !occurrences.truncated) {
    // Success must never be reported for an event that gave nothing.
    out->problems.push_back(
        {line, window.openEnded ? "Termin " + f.label + ": keine Wiederholung von " +
                                      dayText(window.from) + " bis " + dayText(window.until) +
                                      " (--from, --until)"
                                : "Termin " + f.label + " ergibt keinen Termin",
         true});
  }
}

std::string germanIcalMessage(const std::string& message) {
  struct Pattern {
    const char* english;
    const char* german;
  };
  // libical's messages as it writes them into X-LIC-ERROR; $1, $2 the
  // words it fills in.
  static const std::regex kValue("Can't parse as ([A-Za-z-]+) value in ([A-Za-z0-9-]+) property\\. ?"
                                 "Removing entire property:?");
  static const std::regex kNoValue("No value for ([A-Za-z0-9-]+) property\\. ?Removing entire property:?");
  static const Pattern kFixed[] = {
      {"Parse error in property name", "Name einer Eigenschaft nicht lesbar"},
      {"Parse error in component name", "Name eines Bestandteils nicht lesbar"},
      {"Can't parse parameter name", "Name eines Parameters nicht lesbar"},
      {"Can't parse parameter value", "Wert eines Parameters nicht lesbar"},
      {"Got a data line, but could not find a property name or component begin tag",
       "Zeile ohne Namen einer Eigenschaft"},
      {"Got a property of an unknown kind.", "Eigenschaft unbekannter Art"},
      {"Got a parameter of unknown kind for the following property",
       "Parameter unbekannter Art an der Eigenschaft"},
  };
  std::string out = std::regex_replace(message, kValue, "$2 ist kein gültiger $1-Wert:");
  out = std::regex_replace(out, kNoValue, "$1 ohne Wert");
  // libical names an X- property only as "X".
  const std::size_t x = out.find(": X ohne Wert");
  if (x != std::string::npos) out.replace(x, 13, ": eine X-Eigenschaft ohne Wert");
  while (!out.empty() && (out.back() == ' ' || out.back() == ':')) out.pop_back();
  for (const Pattern& p : kFixed) {
    const std::size_t at = out.find(p.english);
    if (at != std::string::npos) out.replace(at, std::strlen(p.english), p.german);
  }
  return out;
}
