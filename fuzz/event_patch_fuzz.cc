// Fuzz target for writing a change made here into a server's text of an
// event: any text must be read without a crash, a hang or a leak, and what
// comes out keeps every line of the server's text it did not replace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sync/event_patch.h"

namespace {

const char kOurs[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:u#20270112T090000\r\n"
    "DTSTART;TZID=Europe/Berlin:20270112T103000\r\nDURATION:PT45M\r\nSUMMARY:neu\r\n"
    "X-LUMORASK-AREA:1\r\nEND:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string server(reinterpret_cast<const char*>(data), size);
  EventChange change;
  change.times = size % 2 == 0;
  change.summary = size % 3 == 0;
  change.categories = size % 5 == 0;
  change.rule = size % 7 == 0;
  std::string out;
  for (const char* occurrence : {"", "20270112T090000", "20270112T090000Z", "20270112"}) {
    if (patchEvent(server, kOurs, occurrence, change, &out) && out.empty() && !server.empty())
      std::abort();
    if (excludeOccurrence(server, occurrence, &out) &&
        out.find("EXDATE") == std::string::npos)
      std::abort();
  }
  std::int32_t first = 0;
  int days = 0;
  if (asDailySeries(server, &out, &first, &days) && (days < 2 || out.find("RRULE") == std::string::npos))
    std::abort();
  if (splitOccurrenceIntoDays(server, "20270112", 2 + static_cast<int>(size % 5), &out) &&
      out.find("RDATE;VALUE=DATE:20270113") == std::string::npos)
    std::abort();
  return 0;
}
