// A hook that a record file calls before it overwrites records, so that a
// layer above can keep their old contents first (the run's before-image
// file of LUMO.TER).
//
// `beforeWrite` is called with the file's open handle and the records about
// to be written (record 0 is the header); it reads what lies there now. A
// failure refuses the write: the record file returns the code and leaves
// the records as they were.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstdint>

#include "common/file_system.h"

class RecordWriteGuard {
 public:
  virtual ~RecordWriteGuard() = default;
  virtual IoCode beforeWrite(File& file, std::int32_t first, std::int32_t count) = 0;
};
