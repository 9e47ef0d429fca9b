// LUMOSYNC.IDX: the bulk of the sync's state (sync_state.h), its items and
// the references to the server's copies, in a file that a run reads only
// where it looks, so that a run's cost does not grow with the store.
//
// LUMOSYNC.DAT names the generation of this file it builds on and holds
// only what changed since ("item", "gone", "copy", "nocopy" lines). When
// those grow too many, the whole state is folded into a new generation of
// this file (written whole, crash-safely, before LUMOSYNC.DAT names it). A
// cut between the two leaves LUMOSYNC.DAT naming the generation before;
// since the new one is that one with LUMOSYNC.DAT's changes applied and
// the changes are absolute, reading it under the old changes gives the same
// state. So a file of the named generation or the next one is accepted.
//
// Layout (integers little-endian):
//   0   "LUMOSIDX"   8 bytes
//   8   u32 version (1), u32 0
//   16  u64 generation, u64 items, u64 copies, u64 series items
//   48  u64 offsets of the UID index, the href index, the copy index and
//       the series index, u64 the file's size
//   88  u64 digest of bytes 0..87
//   96  records: u32 length, then one line as LUMOSYNC.DAT writes an "item"
//       or "copy" line (without its LF)
//   then the UID index and the href index (one {u64 key hash, u64 record
//   offset} per item, sorted), the copy index (the same per copy, by its
//   href) and the series index (u64 record offset per item of a series).
// A record is only taken when it parses and carries the key looked for; a
// file that does not hold together is reported as damaged, never guessed at.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "sync/sync_state_lines.h"

// The hash the index files key their entries with (64 bits).
std::uint64_t stateKeyHash(const std::string& key);

class StateIndexFile {
 public:
  StateIndexFile();
  ~StateIndexFile();
  StateIndexFile(const StateIndexFile&) = delete;
  StateIndexFile& operator=(const StateIndexFile&) = delete;

  // Opens `path` of generation `generation` or the one after it. False with
  // a message (UTF-8) when it is missing, of another generation or damaged.
  bool open(const std::string& path, std::uint64_t generation, std::string* why);
  bool isOpen() const { return file_ != nullptr; }
  std::uint64_t generation() const { return generation_; }
  std::uint64_t itemCount() const { return items_; }

  // Every item whose UID (or href) has this hash, every copy of an href with
  // this hash. False when the file is damaged (`problem`).
  bool itemsWithUidHash(std::uint64_t hash, std::vector<SyncItem>* out);
  bool itemsWithHrefHash(std::uint64_t hash, std::vector<SyncItem>* out);
  bool copiesWithHrefHash(std::uint64_t hash,
                          std::vector<std::pair<std::string, ServerCopyRef>>* out);
  bool seriesItems(std::vector<SyncItem>* out);
  // Reads the whole file once, in file order.
  bool forEach(const std::function<void(SyncItem&&)>& item,
               const std::function<void(std::string&&, ServerCopyRef&&)>& copy);
  const std::string& problem() const { return problem_; }

  // Writes generation `generation` with these items and copies as `path`,
  // crash-safely.
  static bool write(const std::string& path, std::uint64_t generation,
                    const std::vector<const SyncItem*>& items,
                    const std::vector<std::pair<const std::string*, const ServerCopyRef*>>& copies,
                    std::string* why);

 private:
  bool damaged(const char* what);
  bool readRecord(std::uint64_t offset, std::string* line);
  // The items of the index at `indexAt` whose `key` has that hash.
  bool itemsWithHash(std::uint64_t indexAt, std::string SyncItem::*key, std::uint64_t hash,
                     std::vector<SyncItem>* out);
  bool lookUp(std::uint64_t indexAt, std::uint64_t count, std::uint64_t hash,
              std::vector<std::uint64_t>* offsets);

  std::string path_;
  std::string problem_;
  std::unique_ptr<File> file_;
  std::uint64_t generation_ = 0, items_ = 0, copies_ = 0, series_ = 0;
  std::uint64_t uidIndexAt_ = 0, hrefIndexAt_ = 0, copyIndexAt_ = 0, seriesIndexAt_ = 0;
  std::uint64_t size_ = 0;
};
