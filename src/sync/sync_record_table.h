// LUMOSYNC.REC: what the sync saw of each record of LUMO.TER when its last
// run ended, so that the next run decodes only the records that changed
// since (whoever changed them: this program, another writer, the DOS
// edition) instead of every record of the store.
//
// For record n it keeps the digest of the record's bytes
// (AppointmentStore::recordDigests) and the hash of the record's UID (0:
// none, a free record or one of an area that is not synchronised). A
// digest of 0 means "look at it again" (not in step: waiting for the user,
// not sent); otherwise the record was in step with that UID's item. The table only holds for the state it was written with: it names
// the digest of LUMOSYNC.DAT's text, LUMO.UID's time stamp and the
// collections, and a run whose files say otherwise (a cut between the
// state and this file, a state written by an older program, another area,
// a store that shrank, LUMO.UID rewritten while no record changed) looks at
// every record. A missing or damaged table only costs that
// check, never a change: it is a hint, not a record of its own.
//
// Layout (integers little-endian): "LUMOSREC", u32 version (2), u32 0,
// u64 state digest, u64 LUMO.UID stamp, u64 collections digest, u64 count,
// count × {u64 record digest, u64 UID hash}, u64 digest of all before it.
// Written whole, crash-safely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecordSeen {
  std::uint64_t digest = 0;
  std::uint64_t uidHash = 0;
};

struct SyncRecordTable {
  std::uint64_t stateDigest = 0;
  std::int64_t uidStamp = 0;
  std::uint64_t collectionsDigest = 0;
  std::vector<RecordSeen> records;  // [0] unused
};

// A few hashes among which a pass over the table looks for each record's:
// one bit per hash's low 16 bits answers "not among them" for nearly every
// record before a set is asked.
class UidHashSieve {
 public:
  void add(std::uint64_t hash) { bits_[(hash & 0xFFFF) >> 6] |= std::uint64_t{1} << (hash & 63); }
  bool mayHold(std::uint64_t hash) const { return bits_[(hash & 0xFFFF) >> 6] >> (hash & 63) & 1; }

 private:
  std::vector<std::uint64_t> bits_ = std::vector<std::uint64_t>(1024, 0);
};

// False (and an empty table) when the file is missing or does not hold
// together.
bool readSyncRecordTable(const std::string& path, SyncRecordTable* table);
bool writeSyncRecordTable(const std::string& path, const SyncRecordTable& table,
                          std::string* why);
