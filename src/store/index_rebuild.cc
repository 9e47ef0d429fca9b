/*
 * Gathers key fields from the data file in large reads, then builds each index from that list. The
 * gathered list does not depend on the index kind, so one pass over the file can serve several
 * fillIndex calls, each of which makes and sorts its own keys. The record number travels with the
 * key throughout: it orders equal keys and ends as the entry's reference.
 */
#include "store/index_rebuild.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/file_system.h"
#include "common/prompts.h"
#include "store/appointment_keys.h"
#include "store/appointment_record.h"
#include "store/byte_order.h"

namespace {

constexpr std::size_t kRecordsPerRead = 480;  // about 64 KB a read

// A key with its record as two numbers whose order is the index's: the
// first eight key bytes high byte first, then the last two and the record
// number. Sorting these is several times faster than comparing key fields.
struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
};

// The length byte is not carried over, so this holds only for full 10-byte keys. Key bytes 8 and 9
// of 0x12 and 0x34 with record 7 give a low of 0x0000123400000007.
SortKey sortKeyOf(const IndexKey& key, std::int32_t recordNumber) {
  const std::uint64_t last = (static_cast<std::uint64_t>(key.bytes[8]) << 8) | key.bytes[9];
  return SortKey{loadKeyPrefix(key.bytes),
                 (last << 32) | static_cast<std::uint32_t>(recordNumber)};
}

IndexKey keyOfSortKey(const SortKey& s) {
  IndexKey key;
  key.length = IndexKey::kMaxLength;
  const std::uint64_t high = __builtin_bswap64(s.high);
  std::memcpy(key.bytes, &high, 8);
  // Shifting by 40 brings down key byte 8, by 32 key byte 9; the casts drop what lies above.
  key.bytes[8] = static_cast<std::uint8_t>(s.low >> 40);
  key.bytes[9] = static_cast<std::uint8_t>(s.low >> 32);
  return key;
}

}  // namespace

IndexKey keyOfSource(IndexKind kind, const KeySource& s) {
  switch (kind) {
    case IndexKind::department: return shortFirstKey(s.department, s.date, s.startTime, s.area);
    case IndexKind::area: return shortFirstKey(s.area, s.date, s.startTime, s.department);
    case IndexKind::date: break;
  }
  return longFirstKey(s.date, s.startTime, s.department, s.area);
}

KeySource keySourceOf(const std::uint8_t* image, std::int32_t recordNumber) {
  using R = AppointmentRecord;
  return KeySource{loadInt32(image + R::kDateOffset), loadInt16(image + R::kStartTimeOffset),
                   loadInt16(image + R::kDepartmentOffset), loadInt16(image + R::kAreaOffset),
                   recordNumber};
}

bool collectKeySources(RecordFile& data, std::vector<KeySource>* sources) {
  return collectKeySources(data.name(), data.recordCount(), sources);
}

bool collectKeySources(const std::string& path, std::int32_t count,
                       std::vector<KeySource>* sources) {
  sources->clear();
  const std::size_t size = AppointmentRecord::kSize;
  try {
    // Record 0 is the header, so at most count - 1 records qualify; the max keeps a count of 0
    // from becoming a huge size.
    sources->reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
    // Whole runs of records at a time through a handle of our own; the
    // record file reads one record per call.
    std::unique_ptr<File> file;
    if (retryStep(path, [&] { return fileSystem().open(path, OpenMode::read, &file); }) !=
        kIoOk) {
      return false;
    }
    std::vector<std::uint8_t> buffer(kRecordsPerRead * size);
    for (std::int32_t first = 1; first < count;) {
      // The last run is cut to the records left: a count of 1000 is read as 480, 480 and 39
      // records.
      const std::size_t n =
          std::min<std::size_t>(kRecordsPerRead, static_cast<std::size_t>(count - first));
      if (retryStep(path, [&] {
            return file->readAt(static_cast<std::uint64_t>(first) * size, buffer.data(), n * size);
          }) != kIoOk) {
        // Records of earlier runs stay in `sources`, so the list is incomplete after false.
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* image = buffer.data() + i * size;
        // Zero in the first four bytes marks a record in use; others get no key.
        if (loadInt32(image) == 0) {
          sources->push_back(keySourceOf(image, first + static_cast<std::int32_t>(i)));
        }
      }
      first += static_cast<std::int32_t>(n);
    }
    file->close();
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  return true;
}

bool fillIndex(IndexFile& index, IndexKind kind, const std::vector<KeySource>& sources) {
  std::vector<SortKey> keys;
  try {
    // Taking the full capacity inside the try means the push_back loop below never has to
    // allocate.
    keys.reserve(sources.size());
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  for (const KeySource& s : sources) keys.push_back(sortKeyOf(keyOfSource(kind, s), s.recordNumber));
  // fillSorted needs strictly ascending entries; distinct record numbers give it that even where
  // keys are equal.
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  return index.fillSorted(keys.size(), [&](std::size_t i) {
           return IndexEntry{keyOfSortKey(keys[i]), static_cast<std::int32_t>(keys[i].low)};
         }) == kIoOk;
}
