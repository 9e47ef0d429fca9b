// Writing a VCALENDAR, whole or in pieces.
#include "ical/ical_calendar.h"

#include <cstdlib>

#include "calendar/calendar.h"
#include "ical/local_time_zone.h"

namespace {

std::string textOf(icalcomponent* component) {
  // The `_r` form hands over a buffer that the caller must free, hence the copy.
  char* text = icalcomponent_as_ical_string_r(component);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

std::string calendarHead(icaltimezone* zone, int firstTimedYear) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  std::string head =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//LumoRask//LumoRask//DE\r\nCALSCALE:GREGORIAN\r\n";
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  // Without timed appointments no zone is referred to, and UTC times need no VTIMEZONE.
  if (firstTimedYear == 0 || zone == utc) return head;
  icalcomponent* source = icaltimezone_get_component(zone);
  if (!source) return head;
  // Works on a clone, since renaming and truncating would otherwise change the zone's own
  // component for later use.
  icalcomponent* vtimezone = icalcomponent_new_clone(source);
  icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
  // Must equal the TZID that `eventFromAppointment` puts on DTSTART, or the events would not find
  // their zone.
  if (tzid) icalproperty_set_tzid(tzid, zoneTzid(zone).c_str());
  // The zone's history from the year before the first appointment on:
  // enough for every time of the file, and short.
  icaltimetype from = icaltime_null_time();
  from.year = firstTimedYear - 1;
  from.month = 1;
  from.day = 1;
  from.zone = utc;
  // The null end time leaves the later history uncut; for 2024 the cut is at 1 January 2023.
  icaltimezone_truncate_vtimezone(vtimezone, from, icaltime_null_time(), 0);
  head += textOf(vtimezone);
  icalcomponent_free(vtimezone);
  return head;
}

std::string calendarEventText(const CalendarEntry& entry, icaltimezone* zone, icaltimetype stamp) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  if (icaltime_is_null_time(stamp)) stamp = icaltime_current_time_with_zone(utc);
  // Only labels the time as UTC without converting it, so a given stamp must already be in UTC.
  stamp.zone = utc;
  icalcomponent* event = eventFromAppointment(entry.appointment, entry.extras, zone, stamp);
  std::string text = textOf(event);
  icalcomponent_free(event);
  return text;
}

std::string calendarTail() { return "END:VCALENDAR\r\n"; }

int firstTimedYear(const Appointment& a, int soFar) {
  // A negative start time marks an untimed appointment, written as a plain date.
  if (a.record.startTime < 0) return soFar;
  int day, month, year;
  Calendar::dateOf(a.record.date, day, month, year);
  return soFar == 0 || year < soFar ? year : soFar;
}

std::string calendarText(const std::vector<CalendarEntry>& entries, icaltimezone* zone,
                         icaltimetype stamp) {
  setUpIcal();
  if (!zone) zone = localTimeZone();
  // Fixed once before the loop, so that all events share one stamp even if the clock moves on.
  if (icaltime_is_null_time(stamp))
    stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  // The head precedes the events but depends on the earliest timed year, so the entries are walked
  // twice.
  int firstYear = 0;
  for (const CalendarEntry& entry : entries) firstYear = firstTimedYear(entry.appointment, firstYear);
  std::string out = calendarHead(zone, firstYear);
  for (const CalendarEntry& entry : entries) out += calendarEventText(entry, zone, stamp);
  return out + calendarTail();
}
