#include "scheduling/occupancy.h"

#include "store/appointment_keys.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

OccupancyResult result(Occupancy occupancy, std::int16_t longest = 0) {
  return OccupancyResult{occupancy, longest};
}

// The nearest appointments in area-index order on either side of `key`:
// the last one below it and the first one not below it, the appointment's
// own stored record passed over.
struct Neighbours {
  bool hasBelow = false;
  Appointment below;
  bool hasAbove = false;
  Appointment above;
};

bool before(const IndexKey& aKey, std::int32_t aNumber, const IndexKey& bKey,
            std::int32_t bNumber) {
  const int order = compareKeys(aKey, bKey);
  return order < 0 || (order == 0 && aNumber < bNumber);
}

// From the area index. False with `*damaged` when the walk found it
// damaged, false alone when a read was declined.
bool neighboursFromIndex(AppointmentStore& store, const Appointment& a, const IndexKey& key,
                         Neighbours* n, bool* damaged) {
  using Direction = AppointmentStore::KeyDirection;
  using Walk = AppointmentStore::KeyWalk;
  const bool stored = a.recordNumber != 0;
  const auto nearest = [&](Direction direction, bool* found, Appointment* b) {
    *found = false;
    const Walk walk = store.visitKeys(IndexKind::area, key, direction,
                                      [&](const IndexEntry& entry, const Appointment& record) {
                                        if (stored && entry.reference == a.recordNumber) return true;
                                        *b = record;
                                        *found = true;
                                        return false;
                                      });
    *damaged = walk == Walk::damaged;
    return walk == Walk::done;
  };
  return nearest(Direction::down, &n->hasBelow, &n->below) &&
         nearest(Direction::up, &n->hasAbove, &n->above);
}

// From the range query of the area's day: the only day whose appointments
// the check looks at.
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
  bool damaged = !store.indexesInUse();
  if (!damaged) {
    if (!store.useAreaIndex()) return result(Occupancy::failed);
    if (!neighboursFromIndex(store, a, key, &n, &damaged) && !damaged) {
      return result(Occupancy::failed);
    }
  }
  if (damaged && !neighboursFromList(store, a, key, &n)) return result(Occupancy::failed);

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
