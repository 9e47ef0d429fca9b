#include "scheduling/occupancy.h"

#include "store/appointment_keys.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

using Neighbours = AppointmentStore::KeyNeighbours;

OccupancyResult result(Occupancy occupancy, std::int16_t longest = 0) {
  return OccupancyResult{occupancy, longest};
}

bool before(const IndexKey& aKey, std::int32_t aNumber, const IndexKey& bKey,
            std::int32_t bNumber) {
  const int order = compareKeys(aKey, bKey);
  return order < 0 || (order == 0 && aNumber < bNumber);
}

// The same two neighbours from the range query of the area's day (the only
// day whose appointments the check looks at): for an index found damaged,
// whose rebuilt form or LUMO.TER the query then reads.
bool neighboursFromList(AppointmentStore& store, const Appointment& a, const IndexKey& key,
                        Neighbours* n) {
  *n = Neighbours();
  AppointmentList list;
  if (!store.listByArea(list, a.record.area, a.record.date, a.record.date)) return false;
  const bool stored = a.recordNumber != 0;
  IndexKey belowKey;
  IndexKey aboveKey;
  for (int i = 0; i < list.count(); ++i) {
    const Appointment& b = list.at(i);
    if (stored && b.recordNumber == a.recordNumber) continue;
    const IndexKey bKey = areaKeyOf(b.record);
    if (compareKeys(bKey, key) < 0) {
      if (!n->hasBelow || before(belowKey, n->below.recordNumber, bKey, b.recordNumber)) {
        n->hasBelow = true;
        n->below = b;
        belowKey = bKey;
      }
    } else if (!n->hasAbove || before(bKey, b.recordNumber, aboveKey, n->above.recordNumber)) {
      n->hasAbove = true;
      n->above = b;
      aboveKey = bKey;
    }
  }
  return true;
}

}  // namespace

OccupancyResult checkOccupancy(AppointmentStore& store, const Appointment& a) {
  const AppointmentRecord& ar = a.record;
  const IndexKey key = shortFirstKey(ar.area, ar.date, ar.startTime, 0);
  Neighbours n;
  bool fromList = !store.indexesInUse();
  if (!fromList) {
    if (!store.useAreaIndex()) return result(Occupancy::failed);
    using Walk = AppointmentStore::KeyWalk;
    const Walk walk = store.nearestKeys(IndexKind::area, key, a.recordNumber, &n);
    if (walk == Walk::failed) return result(Occupancy::failed);
    fromList = walk == Walk::damaged;
  }
  if (fromList && !neighboursFromList(store, a, key, &n)) return result(Occupancy::failed);

  // The entry just before the start: does the appointment begin inside it?
  if (n.hasBelow) {
    const AppointmentRecord& br = n.below.record;
    if (br.date == ar.date && br.area == ar.area && br.startTime != -1 &&
        ar.startTime - br.startTime < br.duration) {
      return result(Occupancy::occupied);
    }
  }

  // The entry at or after the start: same start, or too close behind?
  if (!n.hasAbove) return result(Occupancy::free);
  const AppointmentRecord& br = n.above.record;
  if (br.date != ar.date || br.area != ar.area || br.startTime == -1) {
    return result(Occupancy::free);
  }
  if (br.startTime == ar.startTime) return result(Occupancy::occupied);
  if (br.startTime - ar.startTime >= ar.duration) return result(Occupancy::free);
  return result(Occupancy::shorter, static_cast<std::int16_t>(br.startTime - ar.startTime));
}
