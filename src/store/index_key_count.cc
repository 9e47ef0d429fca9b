// The key count of an index, when it vouches for a complete index.
#include "store/index_key_count.h"

#include "store/appointment_store.h"

std::int32_t indexKeyCount(AppointmentStore& store, IndexKind kind) {
  // The checks on the store come before any index is opened or asked for its count.
  if (!store.indexesInUse() || !store.dataFile().isOpen()) return -1;
  const bool open = kind == IndexKind::date         ? store.useDateIndex()
                    : kind == IndexKind::department ? store.useDepartmentIndex()
                                                    : store.useAreaIndex();
  if (!open) return -1;
  const IndexFile& index = kind == IndexKind::date         ? store.dateIndex()
                           : kind == IndexKind::department ? store.departmentIndex()
                                                           : store.areaIndex();
  const std::int32_t keys = index.keyCount();
  // A negative count is refused by itself, before the comparison. With 500 keys against 501
  // records in use the result is -1; 0 against 0 gives 0, a valid count.
  if (keys < 0 || keys != store.dataFile().usedCount()) return -1;
  return keys;
}
