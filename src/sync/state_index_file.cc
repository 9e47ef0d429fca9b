/*
 * Writes one generation of the sync's state as a single file and finds items and copies in it by
 * the hash of their key. `open` checks the header and keeps its counts and offsets; a lookup then
 * searches an index for record offsets, reads those records and parses their lines. What does not
 * fit together ends in `damaged`, which sets the text for `problem` and gives the false that
 * callers pass on. With no file open the lookups succeed and find nothing. `write` uses no
 * instance: it builds the whole file in memory and hands it over in one piece.
 */
#include "sync/state_index_file.h"

#include <algorithm>
#include <cstring>

#include "common/byte_digest.h"
#include "store/byte_order.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "sync/sync_record_table.h"

namespace {

constexpr char kMagic[8] = {'L', 'U', 'M', 'O', 'S', 'I', 'D', 'X'};
constexpr std::uint32_t kVersion = 1;
// 8 bytes of magic, two u32, nine u64 and the digest: 8 + 8 + 72 + 8 = 96.
constexpr std::size_t kHeaderSize = 96;
// A line of the state is far below this; a larger length is damage.
constexpr std::uint32_t kMaxRecord = 1u << 20;

// Guards the header only. A key's `const char*` does not convert to this parameter, so the call in
// `stateKeyHash` goes to another overload. Changing this one makes `open` reject the files already
// written.
std::uint64_t bytesDigest(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

using Entry = std::pair<std::uint64_t, std::uint64_t>;

// Pairs sort by hash and then by offset, so entries with equal hashes lie side by side; the binary
// search in `lookUp` depends on it.
void putIndex(std::string& out, std::vector<Entry>& entries) {
  std::sort(entries.begin(), entries.end());
  for (const Entry& e : entries) {
    appendUint64(out, e.first);
    appendUint64(out, e.second);
  }
}

}  // namespace

// The result is stored in the indexes: with a different function, entries in existing files would
// no longer be found unless `kVersion` changes too.
std::uint64_t stateKeyHash(const std::string& key) {
  // Eight bytes a step: the sync hashes every UID of LUMO.UID when that
  // file changed behind its back.
  return bytesDigest(key.data(), key.size());
}

StateIndexFile::StateIndexFile() = default;
StateIndexFile::~StateIndexFile() = default;

bool StateIndexFile::damaged(const char* what) {
  problem_ = path_ + ": " + what + "; die Synchronisationsdatei ist besch\xC3\xA4" "digt.";
  return false;
}

bool StateIndexFile::open(const std::string& path, std::uint64_t generation, std::string* why) {
  path_ = path;
  // Dropped first, so that a failed `open` leaves `isOpen` false. The new handle stays local until
  // every check has passed; the counts and offsets mean something only while a file is open.
  file_.reset();
  std::unique_ptr<File> file;
  if (const IoCode code = fileSystem().open(path, OpenMode::read, &file); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  unsigned char h[kHeaderSize];
  std::uint64_t size = 0;
  // The order matters: the size is known to cover the header before it is read, and the fields are
  // looked at only after the read succeeded.
  if (file->size(&size) != kIoOk || size < kHeaderSize || file->readAt(0, h, sizeof h) != kIoOk ||
      std::memcmp(h, kMagic, 8) != 0 || loadUint32(h + 8) != kVersion ||
      loadUint64(h + 88) != bytesDigest(h, 88)) {
    damaged("kein lesbarer Kopf");
    *why = problem_;
    return false;
  }
  generation_ = loadUint64(h + 16);
  items_ = loadUint64(h + 24);
  copies_ = loadUint64(h + 32);
  series_ = loadUint64(h + 40);
  uidIndexAt_ = loadUint64(h + 48);
  hrefIndexAt_ = loadUint64(h + 56);
  copyIndexAt_ = loadUint64(h + 64);
  seriesIndexAt_ = loadUint64(h + 72);
  size_ = loadUint64(h + 80);
  // The parts must follow each other without gaps. With 3 items, 2 copies, 1 series item and
  // records up to 500, the indexes start at 500, 548, 596 and 628, and the file ends at 636.
  // `readRecord` relies on this when it takes `uidIndexAt_` as the end of the records.
  const bool fits = size_ == size && items_ < size && copies_ < size && series_ <= items_ &&
                    uidIndexAt_ >= kHeaderSize && hrefIndexAt_ == uidIndexAt_ + 16 * items_ &&
                    copyIndexAt_ == hrefIndexAt_ + 16 * items_ &&
                    seriesIndexAt_ == copyIndexAt_ + 16 * copies_ &&
                    size_ == seriesIndexAt_ + 8 * series_;
  if (!fits) {
    damaged("die Teile passen nicht zusammen");
    *why = problem_;
    return false;
  }
  // Asked for generation 7, this takes 7 or 8 and refuses 6 and 9.
  if (generation_ != generation && generation_ != generation + 1) {
    *why = path + ": geh\xC3\xB6rt nicht zu LUMOSYNC.DAT (Stand " + std::to_string(generation_) +
           " statt " + std::to_string(generation) + ").";
    return false;
  }
  file_ = std::move(file);
  return true;
}

// Needs an open file. `offset` points at the length, not at the line: a record at 96 with a length
// of 50 takes up 96 to 149.
bool StateIndexFile::readRecord(std::uint64_t offset, std::string* line) {
  unsigned char n[4];
  if (offset < kHeaderSize || offset + 4 > uidIndexAt_ || file_->readAt(offset, n, 4) != kIoOk)
    return damaged("ein Verweis zeigt ins Leere");
  const std::uint32_t length = loadUint32(n);
  // Tested before the resize, so a damaged length cannot ask for a huge buffer.
  if (length == 0 || length > kMaxRecord || offset + 4 + length > uidIndexAt_)
    return damaged("ein Eintrag hat eine falsche L\xC3\xA4nge");
  line->resize(length);
  if (file_->readAt(offset + 4, &(*line)[0], length) != kIoOk)
    return damaged("ein Eintrag ist nicht lesbar");
  return true;
}

// Finds the first entry whose hash is not below `hash`, then collects as long as the hash is
// equal. For 9 in 5, 9, 9, 12 the search probes positions 2, 1 and 0 and stops at `low` = 1; the
// scan takes positions 1 and 2 and ends at 12. An absent hash gives an empty list and true.
bool StateIndexFile::lookUp(std::uint64_t indexAt, std::uint64_t count, std::uint64_t hash,
                            std::vector<std::uint64_t>* offsets) {
  offsets->clear();
  if (!file_) return true;
  unsigned char e[16];
  std::uint64_t low = 0, high = count;
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    // The search needs only the hash, the first half of the entry; the scan below reads the offset
    // as well.
    if (file_->readAt(indexAt + 16 * mid, e, 8) != kIoOk) return damaged("nicht lesbar");
    if (loadUint64(e) < hash) low = mid + 1;
    else high = mid;
  }
  for (std::uint64_t i = low; i < count; ++i) {
    if (file_->readAt(indexAt + 16 * i, e, 16) != kIoOk) return damaged("nicht lesbar");
    if (loadUint64(e) != hash) break;
    offsets->push_back(loadUint64(e + 8));
  }
  return true;
}

bool StateIndexFile::itemsWithUidHash(std::uint64_t hash, std::vector<SyncItem>* out) {
  return itemsWithHash(uidIndexAt_, &SyncItem::uid, hash, out);
}

bool StateIndexFile::itemsWithHrefHash(std::uint64_t hash, std::vector<SyncItem>* out) {
  return itemsWithHash(hrefIndexAt_, &SyncItem::href, hash, out);
}

// `key` selects the member that belongs to the index, so the parsed item can be hashed again and
// held against the entry that led to it. Different keys can share a hash, so the caller still has
// to compare the key itself. After a false, `out` may hold the items read up to then.
bool StateIndexFile::itemsWithHash(std::uint64_t indexAt, std::string SyncItem::*key,
                                   std::uint64_t hash, std::vector<SyncItem>* out) {
  out->clear();
  std::vector<std::uint64_t> at;
  if (!lookUp(indexAt, items_, hash, &at)) return false;
  std::string line;
  std::vector<std::string> f;
  for (std::uint64_t offset : at) {
    SyncItem item;
    if (!readRecord(offset, &line)) return false;
    if (!splitStateLine(line, &f) || !itemFromFields(f, &item) || stateKeyHash(item.*key) != hash)
      return damaged("ein Eintrag passt nicht zu seinem Verweis");
    out->push_back(std::move(item));
  }
  return true;
}

bool StateIndexFile::copiesWithHrefHash(std::uint64_t hash,
                                        std::vector<std::pair<std::string, ServerCopyRef>>* out) {
  out->clear();
  std::vector<std::uint64_t> at;
  if (!lookUp(copyIndexAt_, copies_, hash, &at)) return false;
  std::string line;
  std::vector<std::string> f;
  for (std::uint64_t offset : at) {
    std::pair<std::string, ServerCopyRef> copy;
    if (!readRecord(offset, &line)) return false;
    if (!splitStateLine(line, &f) || !copyFromFields(f, &copy.first, &copy.second) ||
        stateKeyHash(copy.first) != hash)
      return damaged("ein Eintrag passt nicht zu seinem Verweis");
    out->push_back(std::move(copy));
  }
  return true;
}

// This index holds bare offsets without hashes, so it is read in one go, and the check is that
// each item is marked as a series.
bool StateIndexFile::seriesItems(std::vector<SyncItem>* out) {
  out->clear();
  if (!file_ || series_ == 0) return true;
  std::string offsets(8 * series_, '\0');
  if (file_->readAt(seriesIndexAt_, &offsets[0], offsets.size()) != kIoOk)
    return damaged("nicht lesbar");
  std::string line;
  std::vector<std::string> f;
  for (std::uint64_t i = 0; i < series_; ++i) {
    SyncItem item;
    if (!readRecord(loadUint64(reinterpret_cast<const unsigned char*>(offsets.data()) + 8 * i), &line))
      return false;
    if (!splitStateLine(line, &f) || !itemFromFields(f, &item) || !item.series)
      return damaged("ein Eintrag passt nicht zu seinem Verweis");
    out->push_back(std::move(item));
  }
  return true;
}

// The callbacks run while the file is being read, before the counts are compared at the end. A
// false can therefore come after entries were already handed over, and the caller must discard
// them.
bool StateIndexFile::forEach(const std::function<void(SyncItem&&)>& item,
                             const std::function<void(std::string&&, ServerCopyRef&&)>& copy) {
  if (!file_) return true;
  std::string records(uidIndexAt_ - kHeaderSize, '\0');
  if (!records.empty() && file_->readAt(kHeaderSize, &records[0], records.size()) != kIoOk)
    return damaged("nicht lesbar");
  const auto* p = reinterpret_cast<const unsigned char*>(records.data());
  std::size_t at = 0;
  std::uint64_t items = 0, copies = 0;
  std::vector<std::string> f;
  std::string line;
  while (at < records.size()) {
    // The four length bytes must lie inside the buffer before they are loaded.
    if (at + 4 > records.size()) return damaged("ein Eintrag ist abgeschnitten");
    const std::uint32_t length = loadUint32(p + at);
    if (length == 0 || length > kMaxRecord || at + 4 + length > records.size())
      return damaged("ein Eintrag hat eine falsche L\xC3\xA4nge");
    line.assign(records, at + 4, length);
    at += 4 + length;
    if (!splitStateLine(line, &f)) return damaged("ung\xC3\xBCltige %-Folge");
    SyncItem i;
    std::string href;
    ServerCopyRef c;
    // The line itself tells its kind: what does not parse as an item is tried as a copy, and what
    // is neither counts as damage.
    if (itemFromFields(f, &i)) {
      ++items;
      item(std::move(i));
    } else if (copyFromFields(f, &href, &c)) {
      ++copies;
      copy(std::move(href), std::move(c));
    } else {
      return damaged("ein Eintrag ist ung\xC3\xBCltig");
    }
  }
  // The header's digest does not cover the records, so a lost one shows up only here.
  if (items != items_ || copies != copies_) return damaged("es fehlen Eintr\xC3\xA4ge");
  return true;
}

// The pointers must be non-null and stay valid during the call. The records are built before the
// header, because the header holds offsets that depend on their total size.
bool StateIndexFile::write(
    const std::string& path, std::uint64_t generation, const std::vector<const SyncItem*>& items,
    const std::vector<std::pair<const std::string*, const ServerCopyRef*>>& copies,
    std::string* why) {
  std::string body;
  std::vector<Entry> byUid, byHref, byCopy;
  std::vector<std::uint64_t> series;
  byUid.reserve(items.size());
  byHref.reserve(items.size());
  byCopy.reserve(copies.size());
  auto record = [&](const std::string& line) {
    // The offset counts from the start of the finished file, though `body` begins after the
    // header: the first record gets 96, and the one after a line of 50 bytes gets 150.
    const std::uint64_t offset = kHeaderSize + body.size();
    appendUint32(body, static_cast<std::uint32_t>(line.size()));
    body += line;
    return offset;
  };
  for (const SyncItem* i : items) {
    // Each item is stored once; the UID index, the href index and, for a series, the series index
    // all point to this record.
    const std::uint64_t offset = record(itemLine(*i));
    byUid.emplace_back(stateKeyHash(i->uid), offset);
    byHref.emplace_back(stateKeyHash(i->href), offset);
    if (i->series) series.push_back(offset);
  }
  for (const auto& [href, ref] : copies)
    byCopy.emplace_back(stateKeyHash(*href), record(copyLine(*href, *ref)));
  // The same sums that `open` checks; the two must change together.
  const std::uint64_t uidAt = kHeaderSize + body.size();
  const std::uint64_t hrefAt = uidAt + 16 * byUid.size();
  const std::uint64_t copyAt = hrefAt + 16 * byHref.size();
  const std::uint64_t seriesAt = copyAt + 16 * byCopy.size();
  const std::uint64_t size = seriesAt + 8 * series.size();
  std::string out(kMagic, 8);
  appendUint32(out, kVersion);
  // Fills the header up to offset 16, where the u64 fields begin.
  appendUint32(out, 0);
  // The order is the layout: `open` loads these nine values from offsets 16 to 80.
  for (std::uint64_t v : {generation, std::uint64_t{items.size()}, std::uint64_t{copies.size()},
                          std::uint64_t{series.size()}, uidAt, hrefAt, copyAt, seriesAt, size})
    appendUint64(out, v);
  // `out` holds exactly the first 88 bytes here, which is what the digest covers, so it has to be
  // added before the body.
  appendUint64(out, bytesDigest(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
  out.reserve(size);
  out += body;
  // The indexes must follow in the order in which their offsets were computed above.
  putIndex(out, byUid);
  putIndex(out, byHref);
  putIndex(out, byCopy);
  for (std::uint64_t s : series) appendUint64(out, s);
  if (const IoCode code = writeFileAtomically(path, out); code != kIoOk) {
    *why = path + ": " + ansiToUtf8(ioErrorText(code));
    return false;
  }
  return true;
}
