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
// changed or excluded; one day of a multi-day occurrence of a series is
// split off the same way (splitOccurrenceIntoDays).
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
// One occurrence of an all-day series whose occurrences span several days
// (`occurrence` the key of its first day, `days` their number), split into
// its days so that each can be changed or excluded on its own: the series'
// event gets an RDATE for each later day, and each day an override of that
// one day, made from the occurrence's override where there is one, else
// from the series' event (every other line as it was). The first day keeps
// the occurrence's key, a later one's key is its date. False for any other
// text (no series' event, a key that is no date, a day that already is an
// occurrence of its own).
bool splitOccurrenceIntoDays(const std::string& server, const std::string& occurrence, int days,
                             std::string* out);
// The occurrence key of a day ("YYYYMMDD").
std::string dayKey(std::int32_t day);
// The day of such a key; 0 for any other text.
std::int32_t dayNumberOfKey(const std::string& key);
