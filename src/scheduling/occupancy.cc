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
  const AppointmentRecord& ar = a.record;
  const IndexKey key = shortFirstKey(ar.area, ar.date, ar.startTime, 0);
  const bool stored = a.recordNumber != 0;
  using Direction = AppointmentStore::KeyDirection;

  // The nearest entry on one side of the start, the appointment's own
  // stored record passed over; `*found` false when the index has none.
  auto nearest = [&](Direction direction, bool* found, Appointment* b) {
    *found = false;
    std::int32_t reference = 0;
    if (!store.visitKeys(IndexKind::area, key, direction, [&](const IndexEntry& entry) {
          if (stored && entry.reference == a.recordNumber) return true;
          reference = entry.reference;
          *found = true;
          return false;
        }))
      return false;
    if (!*found) return true;
    b->recordNumber = reference;
    return store.readAppointment(b);
  };

  // The entry just before the start: does the appointment begin inside it?
  bool found = false;
  Appointment b;
  if (!nearest(Direction::down, &found, &b)) return result(Occupancy::failed);
  if (found) {
    const AppointmentRecord& br = b.record;
    if (br.date == ar.date && br.area == ar.area && br.startTime != -1 &&
        ar.startTime - br.startTime < br.duration) {
      return result(Occupancy::occupied);
    }
  }

  // The entry at or after the start: same start, or too close behind?
  b = Appointment();
  if (!nearest(Direction::up, &found, &b)) return result(Occupancy::failed);
  if (!found) return result(Occupancy::free);
  const AppointmentRecord& br = b.record;
  if (br.date != ar.date || br.area != ar.area || br.startTime == -1) {
    return result(Occupancy::free);
  }
  if (br.startTime == ar.startTime) return result(Occupancy::occupied);
  if (br.startTime - ar.startTime >= ar.duration) return result(Occupancy::free);
  return result(Occupancy::shorter, static_cast<std::int16_t>(br.startTime - ar.startTime));
}
