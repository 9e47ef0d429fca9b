// The store's key-range visitor: the one walk of an index that code outside
// store/ gets, with the checks of the range queries.
#include "store/appointment_io.h"
#include "store/appointment_store.h"

namespace {

bool entryBefore(const IndexEntry& a, const IndexEntry& b) {
  const int order = compareKeys(a.key, b.key);
  return order < 0 || (order == 0 && a.reference < b.reference);
}

}  // namespace

AppointmentStore::KeyWalk AppointmentStore::visitKeys(
    IndexKind kind, const IndexKey& from, KeyDirection direction,
    const std::function<bool(const IndexEntry&, const Appointment&)>& visit) {
  IndexFile& index = kind == IndexKind::date         ? *dateIndex_
                     : kind == IndexKind::department ? *departmentIndex_
                                                     : *areaIndex_;
  for (bool again = true;; again = false) {
    bool handedOut = false;
    const RangeOutcome outcome = walkKeys(index, kind, from, direction, visit, &handedOut);
    if (outcome == RangeOutcome::ok) return KeyWalk::done;
    if (outcome == RangeOutcome::failed) return KeyWalk::failed;
    const bool rebuilt = repairDamagedIndexes();
    if (!(again && rebuilt && !handedOut)) return KeyWalk::damaged;
  }
}

AppointmentStore::RangeOutcome AppointmentStore::walkKeys(
    IndexFile& index, IndexKind kind, const IndexKey& from, KeyDirection direction,
    const std::function<bool(const IndexEntry&, const Appointment&)>& visit, bool* handedOut) {
  *handedOut = false;
  // Damage is repaired by the caller, not asked about.
  struct AskAgain {
    IndexFile& index;
    ~AskAgain() { index.setAskOnDamage(true); }
  } askAgain{index};
  index.setAskOnDamage(false);
  const auto failure = [&]() {
    return index.status().ioError == kIoDamagedFile ? RangeOutcome::damaged : RangeOutcome::failed;
  };
  const int kindNumber = static_cast<int>(kind);
  IndexEntry entry;
  bool misplaced = false;
  if (seekChecked(index, kindNumber, from, &entry, &misplaced, nullptr) != kIoOk) {
    return failure();
  }
  if (misplaced) return RangeOutcome::damaged;
  const bool up = direction == KeyDirection::up;
  // Downwards the walk starts just below `from`; from the end of the index
  // (no key not below it) the step back starts at the last key.
  if (!up && index.stepBack(&entry) != kIoOk) return failure();
  const CharacterSet set = storedCharacterSet();
  Appointment a;
  IndexEntry previous;
  bool first = true;
  while (index.keyFound()) {
    // Items ascend by (key, reference); a step that breaks the order is a
    // page gone bad, and keys may have been skipped.
    if (!first && !(up ? entryBefore(previous, entry) : entryBefore(entry, previous))) {
      return RangeOutcome::damaged;
    }
    first = false;
    previous = entry;
    bool carried = false;
    if (hasRecord(entry.reference)) {
      a.recordNumber = entry.reference;
      if (::readAppointment(data_, set, &a) != kIoOk) return RangeOutcome::failed;
      carried = keyMatchesRecord(kindNumber, entry, a);
    }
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
