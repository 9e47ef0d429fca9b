// Building the three indexes from the records of LUMO.TER in one pass.
//
// The key fields of every record in use are gathered first; each index is
// then sorted into its key order and written bottom-up in one pass
// (IndexFile::fillSorted). Used by rebuildIndexes and by packing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/appointment_keys.h"
#include "store/index_file.h"
#include "store/record_file.h"

// The fields of one record that its keys are made of.
struct KeySource {
  std::int32_t date;
  std::int16_t startTime;
  std::int16_t department;
  std::int16_t area;
  std::int32_t recordNumber;
};

// The tag each index carries in its header ("D", "A", "B").
inline int indexKindTag(IndexKind kind) {
  switch (kind) {
    case IndexKind::department: return 'A';
    case IndexKind::area: return 'B';
    case IndexKind::date: break;
  }
  return 'D';
}

// The key fields of one 136-byte record image.
KeySource keySourceOf(const std::uint8_t* image, std::int32_t recordNumber);

// Reads every record of `data` (an open LUMO.TER) and gathers the key
// fields of those in use. False when a read was declined or memory ran out
// (after its message).
bool collectKeySources(RecordFile& data, std::vector<KeySource>* sources);
// The same for records 1 .. recordCount - 1 of the data file at `path`.
bool collectKeySources(const std::string& path, std::int32_t recordCount,
                       std::vector<KeySource>* sources);

// The key of `source` in the index of `kind`.
IndexKey keyOfSource(IndexKind kind, const KeySource& source);

// Fills the open, empty `index` with the keys of `sources`. False when a
// file step was declined or memory ran out (after its message).
bool fillIndex(IndexFile& index, IndexKind kind, const std::vector<KeySource>& sources);
