// The time zone of the store's wall-clock times.
//
// The appointment file holds local times without a zone. They are taken as
// times of the system's zone: the TZ variable when it names a zone
// ("Europe/Berlin" or ":Europe/Berlin"), else /etc/timezone, else the
// target of the /etc/localtime link; Europe/Berlin where none of them names
// a zone that libical knows. libical reads the zones from the system's
// zone data (tzdata).
#pragma once

#include <string>

#include <libical/ical.h>

// The zone's name, e.g. "Europe/Berlin" or "UTC".
std::string localZoneName();
// libical's zone of that name; never null. Owned by libical.
icaltimezone* localTimeZone();
// libical's zone of an Olson name ("America/New_York", "UTC"), null when
// unknown. Owned by libical.
icaltimezone* zoneByName(const std::string& name);
// The zone a TZID of a foreign file stands for when the file brings no
// VTIMEZONE of it: an Olson name, one behind a path prefix
// ("/mozilla.org/20070129_1/Europe/Berlin",
// "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"), or a Windows
// zone name ("W. Europe Standard Time", mapped by ICU's table). Null when
// none of these.
icaltimezone* zoneForTzid(const std::string& tzid);
// The TZID written for `zone`: its Olson name without libical's prefix
// ("Europe/Berlin"); "UTC" for UTC.
std::string zoneTzid(icaltimezone* zone);
// Sets libical up for the program: errors are reported, never fatal.
// Called by every entry of src/ical/; calling it again costs nothing.
void setUpIcal();
