// Whole iCalendar files: writing a VCALENDAR of appointments, and reading
// a file into the appointments its events stand for.
//
// Writing (`calendarText`): one VCALENDAR (VERSION 2.0, PRODID of
// LumoRask) with the VTIMEZONE of the store's zone (its TZID the zone's
// Olson name, its history cut to the years the file needs) and one VEVENT
// per appointment (ical/ical_event.h). Lines end in CR LF and are folded
// at 75 octets, as RFC 5545 says.
//
// Reading (`readCalendar`): tolerant of damage. The file is cut into its
// VEVENTs by their BEGIN/END lines (folded lines taken into account) before
// libical parses each one on its own, so a broken event costs only itself:
// it is reported with the line of its BEGIN:VEVENT (or of the faulty
// property where that can be found) and the events before and after it
// are read as usual. VTIMEZONEs anywhere in the file serve every event.
// Overrides of single occurrences (RECURRENCE-ID) replace those of their
// series; of two versions of one event (same UID and RECURRENCE-ID) the
// higher SEQUENCE, then the later DTSTAMP, then the later in the file is
// read; events without a UID are numbered apart, never merged; a file with
// METHOD:CANCEL cancels its events. A file with no VCALENDAR at all is
// `unreadable`.
//
// Bounds against hostile input: one event of at most `kMaxIcalFileSize`
// bytes (a file of any size is read one event at a time), nesting deeper than 16 components is refused, and a series gives
// at most `EventReadOptions::maxOccurrences` appointments.
//
// All texts here are UTF-8; the appointments' texts are Windows-1252 (see
// ical_event.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ical/ical_event.h"

constexpr std::size_t kMaxIcalFileSize = 64u * 1024u * 1024u;

// One appointment to write, with what its VEVENT needs beyond the record.
struct CalendarEntry {
  Appointment appointment;
  EventExtras extras;
};

// The text of a VCALENDAR holding `entries`. `zone` is the store's zone
// (null: localTimeZone()); `stamp` the DTSTAMP of every event (null time:
// now).
std::string calendarText(const std::vector<CalendarEntry>& entries, icaltimezone* zone = nullptr,
                         icaltimetype stamp = icaltime_null_time());

// The same in pieces, for writing a file of any size one event at a time:
// the head (BEGIN:VCALENDAR, VERSION, PRODID, CALSCALE and the VTIMEZONE
// from the year before `firstTimedYear` on; none when that is 0), the text
// of one event, and the tail. head + events + tail is calendarText.
std::string calendarHead(icaltimezone* zone, int firstTimedYear);
std::string calendarEventText(const CalendarEntry& entry, icaltimezone* zone, icaltimetype stamp);
std::string calendarTail();
// The earlier of `soFar` (0: none yet) and the year of `a` when it is timed.
int firstTimedYear(const Appointment& a, int soFar);

struct CalendarReading {
  bool unreadable = false;    // no VCALENDAR in the text (or too large)
  int events = 0;             // VEVENTs found, broken ones included
  EventReading reading;       // appointments and problems, in file order
};

CalendarReading readCalendar(const std::string& text, const EventReadOptions& options);

// A file read line by line, as often as the reader walks it (three times).
class IcalSource {
 public:
  virtual ~IcalSource() = default;
  // Calls `visit` for each physical line (its LF taken off), from the
  // start; false when reading failed.
  virtual bool forEachLine(const std::function<void(std::string& line)>& visit) = 0;
};

class TextSource : public IcalSource {
 public:
  explicit TextSource(const std::string& text) : text_(text) {}
  bool forEachLine(const std::function<void(std::string& line)>& visit) override;

 private:
  const std::string& text_;
};

// An open file that can be read from its start again (a regular file, or
// the temporary copy of a pipe); the caller keeps it open.
class FileSource : public IcalSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  bool forEachLine(const std::function<void(std::string& line)>& visit) override;

 private:
  std::FILE* file_;
};

// Reading a file of any size one event at a time: `onEvent` gets what each
// event gives (its appointments, problems, cancellation, master) in file
// order and says whether to go on. `result` holds the counts and the
// problems of the file as a whole (no VCALENDAR, unreadable zones).
// False when the file could not be read or `onEvent` stopped.
bool readCalendarStream(IcalSource& source, const EventReadOptions& options,
                        CalendarReading* result,
                        const std::function<bool(EventReading&)>& onEvent);

// Whether `text` looks like iCalendar data (begins, after blanks and a
// byte-order mark, with BEGIN:VCALENDAR).
bool looksLikeIcal(const std::string& text);
