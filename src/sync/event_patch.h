// A change made here, written into the server's own text of the event.
//
// The sync sends back what the server had with only what changed here
// replaced: the times (DTSTART, DTEND, DURATION), the SUMMARY when the text
// changed, CATEGORIES when the department changed, the RRULE when the rule
// changed, and always the X-LUMORASK- properties. Every other line -
// DESCRIPTION, LOCATION, ORGANIZER, ATTENDEE, VALARM, ATTACH, unknown and
// X- properties and their parameters, other events of the resource - stays
// byte for byte. The new lines are taken from the program's own encoding of
// the appointment (`ours`, a VCALENDAR with one VEVENT); a VTIMEZONE it
// refers to is added when the server's text has none of that TZID.
//
// A dated copy of a server series is changed as an override of its
// occurrence (RECURRENCE-ID; an existing override is changed, else one is
// made from the series' event), and deleted as an EXDATE of the series'
// event (its override removed). One day of a multi-day all-day event can
// only be told apart on the server as an occurrence: the event becomes the
// daily series of its days (asDailySeries), whose occurrence is then
// changed or excluded.
#pragma once

#include <cstdint>
#include <string>

struct EventChange {
  bool times = false;
  bool summary = false;
  bool categories = false;
  bool rule = false;
};

// `occurrence`: "" for the event itself; else the occurrence key of a dated
// copy (the part of its UID behind "#"). False when the text holds no event
// to change (no master event, an occurrence key it cannot write).
bool patchEvent(const std::string& server, const std::string& ours, const std::string& occurrence,
                const EventChange& change, std::string* out);
bool excludeOccurrence(const std::string& server, const std::string& occurrence,
                       std::string* out);
// A multi-day all-day event (DTSTART and DTEND dates, or DURATION in days
// or weeks; no RRULE) written as the daily series of its days: DTEND one
// day after DTSTART, RRULE:FREQ=DAILY;COUNT=<days>, everything else as it
// was. `firstDay` gets the first day's occurrence key ("YYYYMMDD"), `days`
// their number. False for any other event.
bool asDailySeries(const std::string& server, std::string* out, std::int32_t* firstDay,
                   int* days);
// The occurrence key of a day ("YYYYMMDD").
std::string dayKey(std::int32_t day);
