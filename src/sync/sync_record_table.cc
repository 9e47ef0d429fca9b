/*
 * Reads and writes the record table as one flat image: a 48-byte header, 16 bytes per entry and a
 * closing 8-byte digest. The reader checks size, magic, version and digest before it fills the
 * caller's table, so a false return leaves that table empty. The writer builds the image in memory
 * and replaces the file atomically.
 */
#include "sync/sync_record_table.h"

#include <cstring>

#include "common/atomic_write.h"
#include "common/byte_digest.h"
#include "store/byte_order.h"
#include "common/codepage.h"
#include "common/file_system.h"

namespace {

constexpr char kMagic[8] = {'L', 'U', 'M', 'O', 'S', 'R', 'E', 'C'};
// 2: the record digests of four lanes; a table of version 1 is looked past
// once, like one that does not hold.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 48;

// The entries are two little-endian u64 each; on a little-endian machine
// (the only kind this program is built for today) they are copied whole.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// The whole-table copies also need digest to stay ahead of uidHash, the order the field-by-field
// branches use.
static_assert(sizeof(RecordSeen) == 16, "two u64 per entry");

}  // namespace

bool readSyncRecordTable(const std::string& path, SyncRecordTable* table) {
  *table = SyncRecordTable();
  std::string bytes;
  if (!fileSystem().exists(path) || readWholeFile(path, &bytes) != kIoOk) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The size test comes first so that the header reads stay in bounds. The version is compared as
  // 64 bits, which makes the zero u32 after it part of the check.
  if (bytes.size() < kHeaderSize + 8 || std::memcmp(p, kMagic, 8) != 0 ||
      loadUint64(p + 8) != kVersion)
    return false;
  const std::uint64_t count = loadUint64(p + 40);
  // Bounding count by division keeps 16 * count from wrapping: a file of 88 bytes allows (88 - 48
  // - 8) / 16 = 2 entries.
  if (count > (bytes.size() - kHeaderSize - 8) / 16 ||
      bytes.size() != kHeaderSize + 16 * count + 8 ||
      loadUint64(p + bytes.size() - 8) != bytesDigest(p, bytes.size() - 8))
    return false;
  SyncRecordTable t;
  t.stateDigest = loadUint64(p + 16);
  t.uidStamp = static_cast<std::int64_t>(loadUint64(p + 24));
  t.collectionsDigest = loadUint64(p + 32);
  t.records.resize(count);
  if (kLittleEndian) {
    if (count) std::memcpy(t.records.data(), p + kHeaderSize, 16 * count);
  } else {
    for (std::uint64_t i = 0; i < count; ++i) {
      t.records[i].digest = loadUint64(p + kHeaderSize + 16 * i);
      t.records[i].uidHash = loadUint64(p + kHeaderSize + 16 * i + 8);
    }
  }
  *table = std::move(t);
  return true;
}

bool writeSyncRecordTable(const std::string& path, const SyncRecordTable& t, std::string* why) {
  std::string out(kMagic, 8);
  out.reserve(kHeaderSize + 16 * t.records.size() + 8);
  appendUint64(out, kVersion);
  // The order of these appends fixes the offsets the reader uses: 16, 24, 32 and 40.
  appendUint64(out, t.stateDigest);
  appendUint64(out, static_cast<std::uint64_t>(t.uidStamp));
  appendUint64(out, t.collectionsDigest);
  appendUint64(out, t.records.size());
  if (kLittleEndian) {
    out.append(reinterpret_cast<const char*>(t.records.data()), 16 * t.records.size());
  } else {
    for (const RecordSeen& r : t.records) {
      appendUint64(out, r.digest);
      appendUint64(out, r.uidHash);
    }
  }
  // Appended last, since it covers every byte before it.
  appendUint64(out, bytesDigest(out.data(), out.size()));
  if (const IoCode code = writeFileAtomically(path, out); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  return true;
}
