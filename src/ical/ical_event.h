// One appointment as an iCalendar VEVENT, and one VEVENT as appointments.
//
// Writing: `eventFromAppointment` builds the VEVENT of one stored
// appointment: UID, DTSTAMP, DTSTART in the store's zone (with TZID) and
// DURATION for a timed appointment, DTSTART;VALUE=DATE and DURATION:P1D for
// an untimed one (an all-day event), SUMMARY the text, CATEGORIES the
// area's and the department's names, LOCATION the area's name, and the
// X-LUMORASK- properties that let LumoRask restore the appointment exactly:
//   X-LUMORASK-AREA, X-LUMORASK-DEPARTMENT   the ids (decimal)
//   X-LUMORASK-RULE                          the rule in lumo's rule syntax
//   X-LUMORASK-RULE-DESCRIPTION              its German description
//   X-LUMORASK-RULE-DATA                     the 17 rule bytes as 34 hex digits
// No RRULE is written: the dated copies of a series are appointments of
// their own and go out as events of their own.
//
// Reading: `appointmentsFromEvent` turns one VEVENT into the dated
// appointments it stands for, each with the identity under which it is
// stored, and reports what it could not take. It does not look at master
// data or the store: choosing area and department and storing is the
// importer's part (ical/ical_exchange.h).
//   - RRULE, RDATE and EXDATE are expanded with libical's recurrence
//     iterator; DTSTART counts as the first occurrence. A finite series
//     (every RRULE with COUNT or UNTIL, or RDATEs only) is taken whole,
//     wherever it lies; an open-ended one over the days `from` ... `until`,
//     so that its current and coming occurrences arrive. The cap
//     `maxOccurrences` counts what is taken; what it cuts is refused with
//     a problem. An occurrence replaced by a VEVENT of its own
//     (RECURRENCE-ID) is left out (`replaced`).
//   - A cancellation (STATUS:CANCELLED, or every event of a file with
//     METHOD:CANCEL) gives no appointment but an `EventCancel`: of the
//     whole UID for a series or single event, of one occurrence for an
//     override.
//   - Times with a TZID (resolved through the VTIMEZONEs of the event's
//     VCALENDAR, else libical's zone of that name), in UTC and floating are
//     converted to the wall-clock time of `localZone`; floating times are
//     taken as they stand. A TZID without VTIMEZONE may be an Olson name,
//     one behind a prefix ("/mozilla.org/20070129_1/Europe/Berlin") or a
//     Windows zone name ("W. Europe Standard Time", through ICU's table).
//     A wall-clock time that does not exist (inside the hour the clocks go
//     forward) takes the offset before the gap, as RFC 5545 says: 02:30
//     becomes 03:30.
//   - A property libical drops for an empty value (`URL;VALUE=URI:`) costs
//     only itself; a DTSTART that is no valid date-time refuses the event.
//   - An all-day event becomes an untimed appointment per day it covers.
//   - A start or a duration off the five-minute grid is rounded as
//     `roundUp` says (durations as the clipboard's duration dialog rounds).
//   - A timed occurrence that crosses midnight (in local time) or lasts
//     more than a day is refused.
// Texts: the appointments' texts are Windows-1252 (the core's memory form),
// at most 100 characters, adapted to the store's character set with
// readable stand-ins (common/storable_text.h; `textAdapted` tells); every
// other text here is UTF-8.
//
// Ownership: the caller owns the component `eventFromAppointment` returns
// and keeps `event` (and its parent VCALENDAR) alive during the call.
//
// The program's own resubmission series are expanded elsewhere, with
// nextOccurrence (recurrence/next_occurrence.h): by the planning run
// (scheduling/planning_run.h) and the preview (views/preview_text.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <libical/ical.h>

#include "masterdata/department.h"
#include "store/appointment_record.h"
#include "store/uid_lines.h"

using DayNumber = std::int32_t;

// What a VEVENT carries beyond the appointment record (UTF-8).
struct EventExtras {
  std::string uid;              // required
  std::string areaName;         // "" when the area is not in the master data
  std::string departmentName;   // likewise
  std::string ruleSyntax;       // "" when the appointment has no rule
  std::string ruleDescription;  // German, "" without rule
};

// A new VEVENT for the stored appointment `a`. `zone` is the store's zone;
// `stamp` the DTSTAMP (UTC).
icalcomponent* eventFromAppointment(const Appointment& a, const EventExtras& extras,
                                    icaltimezone* zone, icaltimetype stamp);

struct EventReadOptions {
  // The window an open-ended series is expanded over (a finite one is
  // taken whole); `from` 0 means from the series' start.
  DayNumber from = 0;
  DayNumber until = 0;            // the last day a series is expanded to
  bool roundUp = true;            // --round up (true) or down
  icaltimezone* localZone = nullptr;  // the store's zone; null: localTimeZone()
  int maxOccurrences = 1000;      // of one event; the rest is reported
  // The file says METHOD:CANCEL: every event in it is a cancellation.
  bool cancelAll = false;
};

// One problem of reading, with the line of the file it concerns (1-based;
// 0 when unknown). `refused` counts one appointment or event not taken;
// otherwise it is a remark (an unknown property, a cut text).
struct EventProblem {
  int line = 0;
  std::string text;
  bool refused = true;
};

// One dated appointment read from an event.
struct EventAppointment {
  // The identity of this appointment: the event's UID for a single event;
  // for each occurrence of a series the UID, "#" and the occurrence's
  // original start (UTC "YYYYMMDDTHHMMSSZ", floating "YYYYMMDDTHHMMSS" or
  // the date "YYYYMMDD"); for the second and later days of a multi-day
  // all-day event "+1", "+2", ... behind that. Always storable in LUMO.UID.
  std::string uid;
  int line = 0;  // of the event's BEGIN:VEVENT
  // date, startTime (-1 untimed), duration and text filled; status 0,
  // record number 0, area and department 0, no rule.
  Appointment appointment;
  bool hasArea = false;  // X-LUMORASK-AREA
  MasterId area = 0;
  bool hasDepartment = false;  // X-LUMORASK-DEPARTMENT
  MasterId department = 0;
  // CATEGORIES values, then LOCATION (UTF-8), for finding area and
  // department by name.
  std::vector<std::string> names;
  // The length in whole minutes when it was off the five-minute grid and
  // `duration` holds it rounded (0 otherwise), so that an importer that asks
  // may round it as the user says instead.
  int offGridMinutes = 0;
  // For an all-day event, X-LUMORASK-DURATION: the duration in minutes an
  // untimed appointment keeps for the day overview and the free-slot search
  // (0 when the event has none or an invalid one: then the area's own).
  int untimedDuration = 0;
  std::string ruleSyntax;  // X-LUMORASK-RULE, only on an event without series
  std::string ruleData;    // X-LUMORASK-RULE-DATA, likewise
  // The summary held characters the store's set cannot: they were replaced
  // by stand-ins or dropped.
  bool textAdapted = false;
  // The event's SEQUENCE (0 when it has none) and DTSTAMP (UTC text, ""
  // when it has none): kept beside the UID, so that a later import of an
  // older version is told apart.
  UidVersion version;
};

// A cancellation read from the file: `uid` is the UID of the whole event
// (`whole`: every dated copy of it goes) or of one occurrence.
struct EventCancel {
  std::string uid;
  bool whole = true;
  int line = 0;
};

// A master event (no RECURRENCE-ID) that was read in full: its dated
// copies stored before and not given again are stale. For an open-ended
// series only the copies inside [from, until] are (the ones before stay as
// they happened).
struct EventMaster {
  std::string uid;
  // The identities of the overrides (uid#key) the file gives for this
  // UID: they are no stale copies either.
  std::set<std::string> overrides;
  bool openEnded = false;
  DayNumber from = 0;
  DayNumber until = 0;
  UidVersion version;  // as EventAppointment::version
};

struct EventReading {
  std::vector<EventAppointment> appointments;
  std::vector<EventProblem> problems;
  std::vector<EventCancel> cancels;
  std::vector<EventMaster> masters;
};

// The UID that an appointment's identity (EventAppointment::uid) belongs
// to: the part before the occurrence's "#key" and a later day's "+N" (""
// when it has neither).
std::string baseUidOf(const std::string& uid);

// The event's UID as the file gives it, or one derived from its start and
// summary when it has none (so that importing the file again finds it).
std::string eventUid(icalcomponent* event);
// The key of an occurrence's original start, as used in derived UIDs and
// RECURRENCE-ID matching (see EventAppointment::uid).
std::string occurrenceKey(icaltimetype start);
// The occurrence key of the event's RECURRENCE-ID, "" when it has none.
std::string recurrenceIdKey(icalcomponent* event);

// The duration an untimed appointment read as `e` gets in an area whose
// normal duration is `areaDuration`: its own X-LUMORASK-DURATION, else the
// area's, as one entered without a duration gets.
std::int16_t untimedDurationIn(const EventAppointment& e, std::int16_t areaDuration);

// Adds the appointments of `event` (found at `line`) to `out`. `replaced`
// holds the occurrence keys of this event's UID that other VEVENTs
// (RECURRENCE-ID) replace. `uid`, when not empty, is the identity to use
// instead of eventUid(event) (the file reader numbers UID-less events that
// would get the same one).
void appointmentsFromEvent(icalcomponent* event, int line, const EventReadOptions& options,
                           const std::set<std::string>& replaced, EventReading* out,
                           const std::string& uid = std::string());
// Whether the event has a UID of its own (not one derived by eventUid).
bool hasOwnUid(icalcomponent* event);
// libical's message of a damaged property in German (unknown ones as they
// stand, behind a German lead).
std::string germanIcalMessage(const std::string& message);
