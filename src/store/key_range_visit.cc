// The store's key-range visitor: the one walk of an index that code outside
// store/ gets.
#include "store/appointment_store.h"

bool AppointmentStore::visitKeys(IndexKind kind, const IndexKey& from, KeyDirection direction,
                                 const std::function<bool(const IndexEntry&)>& visit) {
  IndexFile& index = kind == IndexKind::date         ? *dateIndex_
                     : kind == IndexKind::department ? *departmentIndex_
                                                     : *areaIndex_;
  IndexEntry entry;
  if (index.seekFirstNotBelow(from, &entry) != kIoOk) return false;
  // Downwards the walk starts just below `from`; from the end of the index
  // (no key not below it) the step back starts at the last key.
  if (direction == KeyDirection::down && index.stepBack(&entry) != kIoOk) return false;
  while (index.keyFound()) {
    if (!visit(entry)) return true;
    const IoCode step =
        direction == KeyDirection::up ? index.stepForward(&entry) : index.stepBack(&entry);
    if (step != kIoOk) return false;
  }
  return true;
}
