// The store's key-range visitor: the one walk of an index that code outside
// store/ gets, with the checks of the range queries.
#include "store/appointment_io.h"
#include "store/appointment_store.h"

namespace {

// Damage found on the walk is repaired by the store, not asked about.
class QuietDamage {
 public:
  explicit QuietDamage(IndexFile& index) : index_(index) { index_.setAskOnDamage(false); }
  ~QuietDamage() { index_.setAskOnDamage(true); }
  QuietDamage(const QuietDamage&) = delete;
  QuietDamage& operator=(const QuietDamage&) = delete;

 private:
  IndexFile& index_;
};

}  // namespace

IndexFile& AppointmentStore::indexOf(IndexKind kind) {
  return kind == IndexKind::date         ? *dateIndex_
         : kind == IndexKind::department ? *departmentIndex_
                                         : *areaIndex_;
}

AppointmentStore::KeyWalk AppointmentStore::visitKeys(
    IndexKind kind, const IndexKey& from, KeyDirection direction,
    const std::function<bool(const IndexEntry&, const Appointment&)>& visit) {
  return walkWithRepair(kind, from, direction, true, visit);
}

bool AppointmentStore::visitKeys(IndexKind kind, const IndexKey& from, KeyDirection direction,
                                 const std::function<bool(const IndexEntry&)>& visit) {
  return walkWithRepair(kind, from, direction, false,
                        [&](const IndexEntry& entry, const Appointment&) {
                          return visit(entry);
                        }) == KeyWalk::done;
}

AppointmentStore::KeyWalk AppointmentStore::walkWithRepair(
    IndexKind kind, const IndexKey& from, KeyDirection direction, bool readEach,
    const std::function<bool(const IndexEntry&, const Appointment&)>& visit) {
  IndexFile& index = indexOf(kind);
  for (bool again = true;; again = false) {
    bool handedOut = false;
    const RangeOutcome outcome =
        walkKeys(index, kind, from, direction, readEach, visit, &handedOut);
    if (outcome == RangeOutcome::ok) return KeyWalk::done;
    if (outcome == RangeOutcome::failed) return KeyWalk::failed;
    const bool rebuilt = repairDamagedIndexes();
    if (!(again && rebuilt && !handedOut)) return KeyWalk::damaged;
  }
}

AppointmentStore::RangeOutcome AppointmentStore::landKeys(IndexFile& index, IndexKind kind,
                                                          const IndexKey& from,
                                                          KeyLanding* landing) {
  *landing = KeyLanding();
  const auto failure = [&]() {
    return index.status().ioError == kIoDamagedFile ? RangeOutcome::damaged : RangeOutcome::failed;
  };
  // The item before the one found must lie below `from` and be a real key
  // (a separator gone bad sends the search past keys it should have
  // found), and the one found must be a real key too: seekChecked's
  // checks, with one search.
  if (index.seekFirstNotBelow(from, &landing->found) != kIoOk) return failure();
  landing->hasFound = index.keyFound();
  if (index.stepBack(&landing->before) != kIoOk) return failure();
  landing->hasBefore = index.keyFound();
  bool ok = true;
  if (landing->hasBefore) {
    if (compareKeys(landing->before.key, from) >= 0 ||
        (landing->hasFound && !entryBefore(landing->before, landing->found))) {
      return RangeOutcome::damaged;
    }
    landing->beforeCarried = carriesKey(kind, landing->before, &landing->beforeRecord, &ok);
    if (!ok) return RangeOutcome::failed;
    if (!landing->beforeCarried && indexesTrusted_) return RangeOutcome::damaged;
  }
  if (landing->hasFound) {
    landing->foundCarried = carriesKey(kind, landing->found, &landing->foundRecord, &ok);
    if (!ok) return RangeOutcome::failed;
    if (!landing->foundCarried && indexesTrusted_) return RangeOutcome::damaged;
  }
  return RangeOutcome::ok;
}

bool AppointmentStore::carriesKey(IndexKind kind, const IndexEntry& entry, Appointment* into,
                                  bool* ok) {
  *ok = true;
  if (!hasRecord(entry.reference)) return false;
  into->recordNumber = entry.reference;
  if (::readAppointment(data_, storedCharacterSet(), into) != kIoOk) {
    *ok = false;
    return false;
  }
  return keyMatchesRecord(static_cast<int>(kind), entry, *into);
}

AppointmentStore::RangeOutcome AppointmentStore::walkKeys(
    IndexFile& index, IndexKind kind, const IndexKey& from, KeyDirection direction,
    bool readEach, const std::function<bool(const IndexEntry&, const Appointment&)>& visit,
    bool* handedOut) {
  *handedOut = false;
  const QuietDamage quiet(index);
  const auto failure = [&]() {
    return index.status().ioError == kIoDamagedFile ? RangeOutcome::damaged : RangeOutcome::failed;
  };
  KeyLanding landing;
  if (const RangeOutcome landed = landKeys(index, kind, from, &landing);
      landed != RangeOutcome::ok) {
    return landed;
  }
  const bool up = direction == KeyDirection::up;
  IndexEntry entry;
  if (up) {
    // Back onto the item found (from before the first item, the step
    // starts at the first).
    if (index.stepForward(&entry) != kIoOk) return failure();
    if (index.keyFound() != landing.hasFound ||
        (landing.hasFound && (entry.key != landing.found.key ||
                              entry.reference != landing.found.reference))) {
      return RangeOutcome::damaged;
    }
  } else {
    entry = landing.before;
  }
  Appointment a;
  IndexEntry previous;
  bool first = true;
  bool ok = true;
  while (index.keyFound()) {
    // Items ascend by (key, reference); a step that breaks the order is a
    // page gone bad, and keys may have been skipped.
    if (!first && !(up ? entryBefore(previous, entry) : entryBefore(entry, previous))) {
      return RangeOutcome::damaged;
    }
    bool carried = true;
    if (first) {
      // The landing read this one already.
      if (readEach) carried = up ? landing.foundCarried : landing.beforeCarried;
      a = up ? landing.foundRecord : landing.beforeRecord;
    } else if (readEach) {
      carried = carriesKey(kind, entry, &a, &ok);
      if (!ok) return RangeOutcome::failed;
    }
    first = false;
    previous = entry;
    if (carried) {
      *handedOut = true;
      if (!visit(entry, a)) return RangeOutcome::ok;
    } else if (indexesTrusted_) {
      // Indexes that hold every key point only at records that carry them.
      return RangeOutcome::damaged;
    }
    // Otherwise the index lags behind after a change cut short; such a key
    // is no appointment.
    if ((up ? index.stepForward(&entry) : index.stepBack(&entry)) != kIoOk) return failure();
  }
  return RangeOutcome::ok;
}

AppointmentStore::KeyWalk AppointmentStore::nearestKeys(IndexKind kind, const IndexKey& from,
                                                        std::int32_t skip,
                                                        KeyNeighbours* neighbours) {
  IndexFile& index = indexOf(kind);
  *neighbours = KeyNeighbours();
  for (bool again = true;; again = false) {
    RangeOutcome outcome;
    KeyLanding landing;
    {
      const QuietDamage quiet(index);
      outcome = landKeys(index, kind, from, &landing);
    }
    if (outcome == RangeOutcome::failed) return KeyWalk::failed;
    if (outcome == RangeOutcome::ok) {
      // The two items around the landing answer it, unless one of them is
      // the record passed over, or a key no appointment carries (an index
      // that lags): that side is walked on.
      const auto usable = [&](bool has, bool carried, const IndexEntry& e) {
        return !has || (carried && e.reference != skip);
      };
      const auto nearest = [&](KeyDirection direction, bool* found, Appointment* into) {
        return visitKeys(kind, from, direction, [&](const IndexEntry& e, const Appointment& a) {
          if (e.reference == skip) return true;
          *into = a;
          *found = true;
          return false;
        });
      };
      KeyWalk walk = KeyWalk::done;
      if (usable(landing.hasBefore, landing.beforeCarried, landing.before)) {
        neighbours->hasBelow = landing.hasBefore;
        neighbours->below = landing.beforeRecord;
      } else {
        walk = nearest(KeyDirection::down, &neighbours->hasBelow, &neighbours->below);
      }
      if (walk != KeyWalk::done) return walk;
      if (usable(landing.hasFound, landing.foundCarried, landing.found)) {
        neighbours->hasAbove = landing.hasFound;
        neighbours->above = landing.foundRecord;
        return KeyWalk::done;
      }
      return nearest(KeyDirection::up, &neighbours->hasAbove, &neighbours->above);
    }
    const bool rebuilt = repairDamagedIndexes();
    if (!(again && rebuilt)) return KeyWalk::damaged;
  }
}
