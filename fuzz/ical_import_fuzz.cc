// Fuzz target for reading iCalendar files: any text must read without a
// crash, a hang or a leak, and every appointment read from it must be one
// the store could hold, under a UID that LUMO.UID can keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "clipboard/paste.h"
#include "ical/ical_calendar.h"
#include "ical/local_time_zone.h"
#include "store/appointment_uids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static icaltimezone* const zone = zoneByName("Europe/Berlin");
  EventReadOptions options;
  options.until = Calendar::dayNumberOf(31, 12, 2026);
  options.roundUp = size % 2 == 0;
  options.localZone = zone;
  options.maxOccurrences = 200;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CalendarReading reading = readCalendar(text, options);
  for (const EventAppointment& e : reading.reading.appointments) {
    const AppointmentRecord& r = e.appointment.record;
    if (!Calendar::isInRange(r.date)) std::abort();
    if (!plausibleTiming(r.startTime, r.duration)) std::abort();
    if (r.startTime >= 0 && r.startTime + r.duration > 24 * 60) std::abort();
    if (r.textLength > AppointmentRecord::kMaxTextLength) std::abort();
    if (!isStorableUid(e.uid)) std::abort();
  }
  if (reading.reading.appointments.size() > static_cast<std::size_t>(reading.events) * 400 + 400)
    std::abort();
  return 0;
}
