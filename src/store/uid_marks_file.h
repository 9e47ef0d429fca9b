// LUMOUID.IDX: the sparse index of LUMO.UID's base, kept beside it so that
// a process opening the mapping reads this index and the journal, not the
// whole base (14 MB at 100,000 appointments, checked line by line).
//
// It holds every 64th key of each of the base's two sections with where
// its stretch of lines starts and a digest of that stretch. Nothing in it
// is taken on trust: it belongs to the base only while the stretches at the
// base's edges still have their digests (checked when it is read), and
// every other stretch is checked against its digest when a lookup first
// reads it. Any stretch that differs (a base rewritten by a crash between
// the two files, a file put back or edited) sends the reader back to the
// whole check of the base, which also writes the index anew. So a missing,
// old or damaged index costs time once, never an entry.
//
// Layout (integers little-endian): "LUMOUIDX", u32 version (1), u32 0,
// u64 start of the "U" section, u64 end of the base, u64 entries,
// u64 record marks, u64 UID marks; each record mark {u64 offset, u64
// digest, i32 record, u32 0}; each UID mark {u64 offset, u64 digest, u32
// length, the UID's bytes}; u64 digest of all before it. Written whole
// under a temporary name, then renamed; failures only cost the hint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The digest of a stretch of lines, fed line by line (each without its LF),
// so that a writer and a reader that see the lines one at a time agree.
class StretchDigest {
 public:
  void add(std::string_view line);
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0x243F6A8885A308D3ull;
};
// The same for a stretch read whole (lines each ending in LF).
std::uint64_t stretchDigest(std::string_view stretch);

struct UidRecordMark {
  std::int32_t record = 0;
  std::uint64_t offset = 0;
  std::uint64_t digest = 0;  // of the stretch from here to the next mark
};
struct UidKeyMark {
  std::string uid;
  std::uint64_t offset = 0;
  std::uint64_t digest = 0;
};

struct UidMarks {
  std::uint64_t uidsAt = 0, journalAt = 0, baseCount = 0;
  std::vector<UidRecordMark> records;
  std::vector<UidKeyMark> uids;
};

// False when the file is missing or does not hold together in itself.
bool readUidMarks(const std::string& path, UidMarks* marks);
// Written beside `uidFile` (whose mode and group it takes); false on any
// failure, which leaves no temporary file behind.
bool writeUidMarks(const std::string& path, const std::string& uidFile, const UidMarks& marks);
