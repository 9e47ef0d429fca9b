// Finding the system's zone and libical's zone objects.
#include "ical/local_time_zone.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <unicode/ucal.h>
#include <unicode/ustring.h>

namespace {

constexpr const char* kFallbackZone = "Europe/Berlin";

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

std::string zoneOfLink() {
  char buffer[512];
  const ssize_t n = ::readlink("/etc/localtime", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  const std::string target(buffer, static_cast<std::size_t>(n));
  const std::string marker = "zoneinfo/";
  const std::size_t at = target.rfind(marker);
  return at == std::string::npos ? std::string() : target.substr(at + marker.size());
}

}  // namespace

void setUpIcal() {
  static const bool done = [] {
    icalerror_set_errors_are_fatal(0);
    return true;
  }();
  (void)done;
}

icaltimezone* zoneByName(const std::string& name) {
  setUpIcal();
  if (name.empty() || name.size() > 200) return nullptr;
  if (name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Z")
    return icaltimezone_get_utc_timezone();
  // A name with a path of its own ("../x") is no zone name.
  if (name.find("..") != std::string::npos || name.front() == '/') return nullptr;
  return icaltimezone_get_builtin_timezone(name.c_str());
}

std::string localZoneName() {
  std::string candidates[3];
  if (const char* tz = std::getenv("TZ")) {
    std::string value = tz;
    if (!value.empty() && value.front() == ':') value.erase(0, 1);
    candidates[0] = trimmed(value);
  }
  {
    std::ifstream in("/etc/timezone");
    std::string line;
    if (in && std::getline(in, line)) candidates[1] = trimmed(line);
  }
  candidates[2] = zoneOfLink();
  // A TZ that is set but names no zone (a POSIX rule such as "CET-1CEST")
  // is not trusted over the system's files either; the fallback follows.
  for (const std::string& name : candidates) {
    if (!name.empty() && zoneByName(name)) return name == "Etc/UTC" ? "UTC" : name;
    if (&name == &candidates[0] && std::getenv("TZ")) break;
  }
  return kFallbackZone;
}

icaltimezone* localTimeZone() {
  icaltimezone* zone = zoneByName(localZoneName());
  if (!zone) zone = zoneByName(kFallbackZone);
  return zone ? zone : icaltimezone_get_utc_timezone();
}

std::string zoneTzid(icaltimezone* zone) {
  if (!zone || zone == icaltimezone_get_utc_timezone()) return "UTC";
  const char* raw = icaltimezone_get_tzid(zone);
  std::string tzid = raw ? raw : "";
  // libical names its zones "/freeassociation.sourceforge.net/Europe/Berlin".
  static const std::string kPrefix = "/freeassociation.sourceforge.net/";
  if (tzid.compare(0, kPrefix.size(), kPrefix) == 0) tzid.erase(0, kPrefix.size());
  if (tzid.compare(0, 7, "Tzfile/") == 0) tzid.erase(0, 7);
  return tzid;
}

namespace {

// ICU's mapping of a Windows zone name to its Olson name (the region "001",
// the zone's main city), "" when ICU does not know the name.
std::string olsonOfWindowsZone(const std::string& name) {
  if (name.size() > 100) return std::string();
  UChar windows[128];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(windows, 128, &length, name.c_str(), static_cast<int32_t>(name.size()), &status);
  if (U_FAILURE(status)) return std::string();
  UChar olson[128];
  status = U_ZERO_ERROR;
  const int32_t n = ucal_getTimeZoneIDForWindowsID(windows, length, nullptr, olson, 128, &status);
  if (U_FAILURE(status) || n <= 0) return std::string();
  char utf8[256];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8, sizeof utf8, &written, olson, n, &status);
  return U_FAILURE(status) ? std::string() : std::string(utf8, static_cast<std::size_t>(written));
}

}  // namespace

icaltimezone* zoneForTzid(const std::string& tzid) {
  setUpIcal();
  if (tzid.empty() || tzid.size() > 200) return nullptr;
  if (icaltimezone* zone = zoneByName(tzid)) return zone;
  if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.c_str())) return zone;
  // A path prefix: the longest tail that is a zone's name.
  for (std::size_t slash = tzid.find('/'); slash != std::string::npos;
       slash = tzid.find('/', slash + 1)) {
    if (icaltimezone* zone = zoneByName(tzid.substr(slash + 1))) return zone;
  }
  const std::string olson = olsonOfWindowsZone(tzid);
  return olson.empty() ? nullptr : zoneByName(olson);
}
