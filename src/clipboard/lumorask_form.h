// Building and reading the "LUMORASK" clipboard form (clipboard_format.h):
// whole appointment records.
#pragma once

#include <string>
#include <vector>

#include "store/appointment_record.h"

// The records of `appointments` in order, `status` 0 and -1 in the last,
// plus the one trailing byte. Empty input gives an empty block.
std::string buildLumoraskBlock(const std::vector<Appointment>& appointments);

// Reads the records of a block one by one. Reading stops after the record
// marked last, or where less than a whole record is left, whatever the
// bytes say.
class LumoraskReader {
 public:
  explicit LumoraskReader(const std::string& block) : block_(block) {}
  // The next record with `status` set to 0; `*last` tells whether it was
  // marked as the last one. False when there is none.
  bool next(AppointmentRecord* record, bool* last);
  // Whether the record marked last was read.
  bool endMarkSeen() const { return done_; }

 private:
  const std::string& block_;
  std::size_t offset_ = 0;
  bool done_ = false;
};
