/*
 * Judges a timed appointment by its two neighbours in the area index, reading each neighbour's
 * record for its start and duration. The earlier neighbour comes first, so a start inside it is
 * reported as occupied before the gap to the later one is measured. A declined index step or
 * record read ends the check with `failed`.
 */
#include "scheduling/occupancy.h"

#include "store/appointment_keys.h"
#include "store/appointment_store.h"

namespace {

OccupancyResult result(Occupancy occupancy, std::int16_t longest = 0) {
  return OccupancyResult{occupancy, longest};
}

}  // namespace

OccupancyResult checkOccupancy(AppointmentStore& store, const Appointment& a) {
  if (!store.useAreaIndex()) return result(Occupancy::failed);
  IndexFile& index = store.areaIndex();
  const AppointmentRecord& ar = a.record;
  const IndexKey key = shortFirstKey(ar.area, ar.date, ar.startTime, 0);
  const bool stored = a.recordNumber != 0;

  // The entry just before the start: does the appointment begin inside it?
  IndexEntry entry;
  if (index.seekFirstNotBelow(key, &entry) != kIoOk) return result(Occupancy::failed);
  if (index.stepBack(&entry) != kIoOk) return result(Occupancy::failed);
  // When a stored appointment is moved to a later start, its old entry can be the one just before;
  // stepping over it reaches the real neighbour.
  if (index.keyFound() && stored && entry.reference == a.recordNumber) {
    if (index.stepBack(&entry) != kIoOk) return result(Occupancy::failed);
  }
  if (index.keyFound()) {
    Appointment b;
    b.recordNumber = entry.reference;
    if (!store.readAppointment(&b)) return result(Occupancy::failed);
    const AppointmentRecord& br = b.record;
    // With a start of 600 and a neighbour at 570 lasting 45, 30 < 45 means occupied; lasting 30,
    // it ends exactly at the start and does not clash.
    if (br.date == ar.date && br.area == ar.area && br.startTime != -1 &&
        ar.startTime - br.startTime < br.duration) {
      return result(Occupancy::occupied);
    }
  }

  // The entry at or after the start: same start, or too close behind?
  if (index.seekFirstNotBelow(key, &entry) != kIoOk) return result(Occupancy::failed);
  if (index.keyFound() && stored && entry.reference == a.recordNumber) {
    if (index.stepForward(&entry) != kIoOk) return result(Occupancy::failed);
  }
  if (!index.keyFound()) return result(Occupancy::free);
  Appointment b;
  b.recordNumber = entry.reference;
  if (!store.readAppointment(&b)) return result(Occupancy::failed);
  const AppointmentRecord& br = b.record;
  if (br.date != ar.date || br.area != ar.area || br.startTime == -1) {
    return result(Occupancy::free);
  }
  if (br.startTime == ar.startTime) return result(Occupancy::occupied);
  if (br.startTime - ar.startTime >= ar.duration) return result(Occupancy::free);
  // A start of 600 wishing 60 minutes with the next start at 630 gives 30; a next start at 660 was
  // already free above.
  return result(Occupancy::shorter, static_cast<std::int16_t>(br.startTime - ar.startTime));
}
