// The UID file beside the store: reading, checking, rewriting, and keeping
// the mapping in step with the store's changes.
#include "store/appointment_uids.h"

#include <chrono>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/character_set.h"
#include "store/appointment_record.h"

namespace {

constexpr const char* kHeader = "LUMORASK-UID 1";
constexpr std::size_t kMaxUidLength = 1000;

std::uint32_t fnv1a(std::uint32_t hash, const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

bool parseNumber(const std::string& text, std::int32_t* value) {
  if (text.empty() || text.size() > 9) return false;
  std::int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

bool parseHex32(const std::string& text, std::uint32_t* value) {
  if (text.size() != 8) return false;
  std::uint32_t n = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    n = (n << 4) | static_cast<std::uint32_t>(d);
  }
  *value = n;
  return true;
}

std::int64_t stampOf(const std::string& path) {
  std::int64_t stamp = 0;
  if (!fileSystem().exists(path) || fileSystem().stamp(path, &stamp) != kIoOk) return 0;
  return stamp == 0 ? 1 : stamp;
}

}  // namespace

std::uint32_t uidFingerprint(const AppointmentRecord& record) {
  // The image with status 0 and nothing behind the text: what a reader of
  // the record sees, not how a delete or an earlier text left the bytes.
  AppointmentRecord copy = record;
  copy.status = 0;
  const int length = copy.usableTextLength();
  std::string text(copy.text, static_cast<std::size_t>(length));
  // Under "ASCII" the text reads back through the DOS code page; a letter
  // that has no place there comes back changed, and so must be hashed.
  if (storedCharacterSet() == CharacterSet::ascii) text = oemToAnsi(ansiToOem(text));
  std::memset(copy.text, 0, sizeof copy.text);
  std::memcpy(copy.text, text.data(), text.size());
  std::uint8_t image[AppointmentRecord::kSize];
  copy.write(image);
  return fnv1a(2166136261u, image, sizeof image);
}

std::string makeUid() {
  // One generator per thread, seeded once from the system's entropy (a
  // random_device per UID cost 120 us); seeded again in a forked child, so
  // that parent and child never make the same UIDs.
  struct Source {
    std::mt19937_64 engine;
    long pid = -1;
  };
  thread_local Source source;
  const long pid = static_cast<long>(::getpid());
  if (source.pid != pid) {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       static_cast<std::uint32_t>(pid),
                       static_cast<std::uint32_t>(std::chrono::steady_clock::now()
                                                      .time_since_epoch()
                                                      .count())};
    source.engine.seed(seed);
    source.pid = pid;
  }
  std::uint8_t bytes[16];
  const std::uint64_t high = source.engine(), low = source.engine();
  std::memcpy(bytes, &high, 8);
  std::memcpy(bytes + 8, &low, 8);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  char text[64];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x@lumorask",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                bytes[15]);
  return text;
}

bool isStorableUid(const std::string& uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  for (char c : uid) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

AppointmentUids::AppointmentUids(const std::string& directory)
    : path_(directory + kUidFileName) {}

bool AppointmentUids::load() {
  if (pending_ || (loaded_ && heldForTheRun_)) return !damaged_;
  const std::int64_t stamp = stampOf(path_);
  if (loaded_ && stamp == stamp_) return !damaged_;
  byRecord_.clear();
  byUid_.clear();
  damaged_ = false;
  problem_.clear();
  loaded_ = true;
  stamp_ = stamp;
  if (stamp == 0) return true;
  std::string contents;
  const IoCode code = readWholeFile(path_, &contents);
  if (code != kIoOk) {
    damaged_ = true;
    problem_ = ansiToUtf8(ioErrorText(code)) + ": " + path_;
    return false;
  }
  if (!parse(contents)) {
    damaged_ = true;
    byRecord_.clear();
    byUid_.clear();
    return false;
  }
  return true;
}

bool AppointmentUids::parse(const std::string& contents) {
  std::size_t pos = 0;
  int line = 0;
  auto fail = [&](const char* what) {
    problem_ = "Die Datei " + path_ + " ist beschädigt (Zeile " + std::to_string(line) + ": " +
               what + ").";
    return false;
  };
  while (pos < contents.size()) {
    ++line;
    std::size_t end = contents.find('\n', pos);
    if (end == std::string::npos) return fail("die letzte Zeile ist nicht abgeschlossen");
    const std::string text = contents.substr(pos, end - pos);
    pos = end + 1;
    if (line == 1) {
      if (text != kHeader) return fail("unbekannte Kopfzeile");
      continue;
    }
    const std::size_t tab1 = text.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return fail("es fehlt ein Feld");
    std::int32_t number = 0;
    Entry entry;
    if (!parseNumber(text.substr(0, tab1), &number) || number < 1)
      return fail("ungültige Satznummer");
    if (!parseHex32(text.substr(tab1 + 1, tab2 - tab1 - 1), &entry.fingerprint))
      return fail("ungültige Prüfsumme");
    entry.uid = text.substr(tab2 + 1);
    if (!isStorableUid(entry.uid)) return fail("ungültige UID");
    if (byRecord_.count(number)) return fail("Satznummer doppelt");
    if (byUid_.count(entry.uid)) return fail("UID doppelt");
    byUid_[entry.uid] = number;
    byRecord_[number] = std::move(entry);
  }
  if (line == 0) return fail("die Kopfzeile fehlt");
  return true;
}

std::string AppointmentUids::serialize() const {
  // Sized once: growing by doubling held up to twice the file meanwhile.
  std::size_t bytes = std::strlen(kHeader) + 1;
  for (const auto& [number, entry] : byRecord_) bytes += entry.uid.size() + 21;
  std::string out;
  out.reserve(bytes);
  out += std::string(kHeader) + "\n";
  char head[32];
  for (const auto& [number, entry] : byRecord_) {
    std::snprintf(head, sizeof head, "%d\t%08x\t", number, entry.fingerprint);
    out += head;
    out += entry.uid;
    out += '\n';
  }
  return out;
}

bool AppointmentUids::write() {
  if (inMemoryOnly_) {
    pending_ = false;
    aheadOfFile_ = true;
    return true;
  }
  if (writeFileAtomically(path_, serialize()) != kIoOk) {
    problem_ = "Die Datei " + path_ + " konnte nicht geschrieben werden.";
    // What is on disk is not what memory holds: read it again next time.
    loaded_ = false;
    pending_ = false;
    return false;
  }
  pending_ = false;
  stamp_ = stampOf(path_);
  return true;
}

bool AppointmentUids::persist() {
  if (batch_) {
    pending_ = true;
    return true;
  }
  return write();
}

void AppointmentUids::dropRecord(std::int32_t recordNumber) {
  auto it = byRecord_.find(recordNumber);
  if (it == byRecord_.end()) return;
  byUid_.erase(it->second.uid);
  byRecord_.erase(it);
}

std::string AppointmentUids::existingUid(const Appointment& a) {
  if (!load()) return std::string();
  auto it = byRecord_.find(a.recordNumber);
  if (it == byRecord_.end() || it->second.fingerprint != uidFingerprint(a.record)) return {};
  return it->second.uid;
}

bool AppointmentUids::uidFor(const Appointment& a, std::string* uid) {
  if (a.recordNumber <= 0 || !load()) return false;
  const std::uint32_t fingerprint = uidFingerprint(a.record);
  auto it = byRecord_.find(a.recordNumber);
  if (it != byRecord_.end() && it->second.fingerprint == fingerprint) {
    *uid = it->second.uid;
    return true;
  }
  dropRecord(a.recordNumber);
  std::string fresh;
  do fresh = makeUid();
  while (byUid_.count(fresh));
  byUid_[fresh] = a.recordNumber;
  byRecord_[a.recordNumber] = Entry{fingerprint, fresh};
  if (!persist()) return false;
  *uid = fresh;
  return true;
}

std::int32_t AppointmentUids::recordFor(const std::string& uid) {
  if (!load()) return 0;
  auto it = byUid_.find(uid);
  return it == byUid_.end() ? 0 : it->second;
}

bool AppointmentUids::assign(const Appointment& a, const std::string& uid) {
  if (a.recordNumber <= 0 || !isStorableUid(uid)) {
    problem_ = "Die UID kann nicht gespeichert werden.";
    return false;
  }
  if (!load()) return false;
  auto other = byUid_.find(uid);
  if (other != byUid_.end()) dropRecord(other->second);
  dropRecord(a.recordNumber);
  byUid_[uid] = a.recordNumber;
  byRecord_[a.recordNumber] = Entry{uidFingerprint(a.record), uid};
  return persist();
}

bool AppointmentUids::changed(const Appointment& old, const Appointment& now) {
  if (!load()) return false;
  auto it = byRecord_.find(old.recordNumber);
  if (it == byRecord_.end()) return true;
  if (it->second.fingerprint != uidFingerprint(old.record)) {
    dropRecord(old.recordNumber);
  } else {
    const std::uint32_t fingerprint = uidFingerprint(now.record);
    if (fingerprint == it->second.fingerprint) return true;
    it->second.fingerprint = fingerprint;
  }
  return persist();
}

bool AppointmentUids::removed(std::int32_t recordNumber) {
  if (!load()) return false;
  if (byRecord_.count(recordNumber) == 0) return true;
  dropRecord(recordNumber);
  return persist();
}

bool AppointmentUids::renumbered(const std::vector<std::int32_t>& newNumberOf) {
  if (!load()) return false;
  if (byRecord_.empty()) return true;
  std::map<std::int32_t, Entry> moved;
  byUid_.clear();
  for (auto& [number, entry] : byRecord_) {
    if (number < 0 || static_cast<std::size_t>(number) >= newNumberOf.size()) continue;
    const std::int32_t to = newNumberOf[static_cast<std::size_t>(number)];
    if (to <= 0 || moved.count(to)) continue;
    byUid_[entry.uid] = to;
    moved[to] = std::move(entry);
  }
  byRecord_ = std::move(moved);
  return persist();
}

void AppointmentUids::beginBatch() { batch_ = true; }

bool AppointmentUids::commit() {
  batch_ = false;
  if (!pending_) return !damaged_;
  return write();
}

void AppointmentUids::takeSnapshot() {
  snapshotTaken_ = true;
  snapshot_.clear();
  snapshotExists_ = fileSystem().exists(path_) && readWholeFile(path_, &snapshot_) == kIoOk;
}

bool AppointmentUids::restoreSnapshot() {
  if (!snapshotTaken_) return true;
  snapshotTaken_ = false;
  batch_ = false;
  pending_ = false;
  loaded_ = false;
  if (!snapshotExists_) {
    return !fileSystem().exists(path_) || fileSystem().remove(path_) == kIoOk;
  }
  return writeFileAtomically(path_, snapshot_) == kIoOk;
}

// --- StreamedUids -------------------------------------------------------------

namespace {

constexpr std::size_t kReadPiece = 1 << 20;
// The longest line the file can hold: number, fingerprint, UID, two tabs.
constexpr std::size_t kMaxLine = 9 + 1 + 8 + 1 + kMaxUidLength + 1;

std::uint64_t uidHash(const char* text, std::size_t n) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= static_cast<unsigned char>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Calls `line(offset, text, length)` for each line of `file` (without its
// LF) until it says stop; `unterminated` tells whether bytes followed the
// last LF. A line longer than a piece is given cut to the piece.
template <typename Line>
IoCode eachLine(File& file, bool* unterminated, Line line) {
  std::vector<char> buffer(kReadPiece);
  std::uint64_t at = 0;  // file offset of buffer[0]
  std::size_t used = 0, start = 0;
  bool end = false;
  *unterminated = false;
  for (;;) {
    const char* from = buffer.data() + start;
    const void* lf = std::memchr(from, '\n', used - start);
    if (lf) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      if (!line(at + start, from, length)) return kIoOk;
      start += length + 1;
      continue;
    }
    if (end) {
      *unterminated = start < used;
      return kIoOk;
    }
    if (start == 0 && used == buffer.size()) {
      // A line longer than any the file can hold: given cut, the rest skipped.
      if (!line(at, buffer.data(), used)) return kIoOk;
      std::size_t got = 0;
      do {
        at += used;
        const IoCode code = file.readSomeAt(at, buffer.data(), buffer.size(), &got);
        if (code != kIoOk) return code;
        used = got;
        lf = std::memchr(buffer.data(), '\n', used);
      } while (!lf && got > 0);
      if (!lf) return kIoOk;  // cut at the end: reported as cut, not as unterminated
      start = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data()) + 1;
      continue;
    }
    std::memmove(buffer.data(), buffer.data() + start, used - start);
    at += start;
    used -= start;
    start = 0;
    std::size_t got = 0;
    const IoCode code = file.readSomeAt(at + used, buffer.data() + used, buffer.size() - used, &got);
    if (code != kIoOk) return code;
    if (got == 0) end = true;
    used += got;
  }
}

// The checks of one entry line as `parse` makes them; null when it is good.
const char* entryFault(const char* text, std::size_t n, std::int32_t* number,
                       std::uint32_t* fingerprint, std::size_t* uidAt) {
  const std::string line(text, n > kMaxLine + 1 ? kMaxLine + 1 : n);
  const std::size_t tab1 = line.find('\t');
  const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string::npos) return "es fehlt ein Feld";
  if (!parseNumber(line.substr(0, tab1), number) || *number < 1) return "ungültige Satznummer";
  if (!parseHex32(line.substr(tab1 + 1, tab2 - tab1 - 1), fingerprint))
    return "ungültige Prüfsumme";
  if (n - (tab2 + 1) > kMaxUidLength || !isStorableUid(line.substr(tab2 + 1)))
    return "ungültige UID";
  *uidAt = tab2 + 1;
  return nullptr;
}

}  // namespace

StreamedUids::StreamedUids(AppointmentUids& uids) : uids_(uids) {}
StreamedUids::~StreamedUids() = default;

bool StreamedUids::failAtLine(std::int64_t line, const char* what) {
  problem_ = "Die Datei " + uids_.path_ + " ist beschädigt (Zeile " + std::to_string(line) +
             ": " + what + ").";
  return false;
}

bool StreamedUids::open() {
  // Changes a batch keeps in memory go to the file first: it is what is read.
  if (uids_.pending_ && !uids_.write()) {
    problem_ = uids_.problem_;
    return false;
  }
  slots_.clear();
  added_.clear();
  hashes_.clear();
  changes_ = false;
  file_.reset();
  // UIDs made for this run only (a folder that cannot be written) are in
  // the whole mapping alone: it serves them.
  delegate_ = uids_.inMemoryOnly_ && uids_.aheadOfFile_;
  if (delegate_) return loadWhole();
  return scan();
}

bool StreamedUids::loadWhole() {
  delegate_ = true;
  std::vector<Slot>().swap(slots_);
  std::deque<Slot>().swap(added_);
  std::vector<std::uint64_t>().swap(hashes_);
  file_.reset();
  if (uids_.load()) return true;
  problem_ = uids_.problem_;
  return false;
}

bool StreamedUids::scan() {
  FileSystem& fs = fileSystem();
  const std::string& path = uids_.path_;
  if (!fs.exists(path)) return true;
  IoCode code = fs.open(path, OpenMode::read, &file_);
  auto unreadable = [&](IoCode c) {
    problem_ = ansiToUtf8(ioErrorText(c)) + ": " + path;
    return false;
  };
  if (code != kIoOk) return unreadable(code);

  bool unterminated = false;
  std::size_t count = 0;
  code = eachLine(*file_, &unterminated, [&](std::uint64_t, const char*, std::size_t) {
    ++count;
    return true;
  });
  if (code != kIoOk) return unreadable(code);
  slots_.reserve(count);
  hashes_.reserve(count);
  std::int64_t lines = 0, faultLine = 0;
  const char* fault = nullptr;
  code = eachLine(*file_, &unterminated, [&](std::uint64_t offset, const char* text,
                                             std::size_t n) {
    ++lines;
    if (lines == 1) {
      if (std::string(text, n) != kHeader) fault = "unbekannte Kopfzeile";
    } else {
      Slot slot;
      slot.offset = offset;
      std::size_t uidAt = 0;
      fault = entryFault(text, n, &slot.record, &slot.fingerprint, &uidAt);
      if (!fault) {
        slots_.push_back(slot);
        hashes_.push_back(uidHash(text + uidAt, n - uidAt));
      }
    }
    if (fault) faultLine = lines;
    return fault == nullptr;
  });
  if (code != kIoOk) return unreadable(code);
  if (!fault && unterminated) {
    fault = "die letzte Zeile ist nicht abgeschlossen";
    faultLine = lines + 1;
  }
  if (!fault && lines == 0) return failAtLine(0, "die Kopfzeile fehlt");

  // Doubles, found among the lines before any fault: the earliest wins, as
  // a reading line by line would find it.
  std::sort(slots_.begin(), slots_.end(), [](const Slot& x, const Slot& y) {
    return x.record != y.record ? x.record < y.record : x.offset < y.offset;
  });
  std::uint64_t doubleRecord = kMade;
  for (std::size_t i = 1; i < slots_.size(); ++i) {
    if (slots_[i].record == slots_[i - 1].record)
      doubleRecord = std::min(doubleRecord, slots_[i].offset);
  }
  std::sort(hashes_.begin(), hashes_.end());
  std::vector<std::uint64_t> colliding;
  for (std::size_t i = 1; i < hashes_.size(); ++i) {
    if (hashes_[i] == hashes_[i - 1] && (colliding.empty() || colliding.back() != hashes_[i]))
      colliding.push_back(hashes_[i]);
  }
  std::uint64_t doubleUid = kMade;
  if (!colliding.empty()) {
    // Rare (a damaged file, or two UIDs of one hash): the UIDs themselves
    // are compared, of those few hashes only.
    std::map<std::string, std::uint64_t> seen;
    std::int64_t line = 0;
    code = eachLine(*file_, &unterminated, [&](std::uint64_t offset, const char* text,
                                               std::size_t n) {
      if (++line == 1) return true;
      if (faultLine && line >= faultLine) return false;
      const std::size_t tab = std::string(text, n).find('\t', std::string(text, n).find('\t') + 1);
      const std::string uid(text + tab + 1, n - tab - 1);
      if (!std::binary_search(colliding.begin(), colliding.end(),
                              uidHash(uid.data(), uid.size())))
        return true;
      if (seen.count(uid)) {
        doubleUid = offset;
        return false;
      }
      seen[uid] = offset;
      return true;
    });
    if (code != kIoOk) return unreadable(code);
  }
  if (doubleRecord != kMade || doubleUid != kMade) {
    // The line numbers of the doubles: counted once more, on this rare path.
    std::int64_t line = 0, recordLine = 0, uidLine = 0;
    code = eachLine(*file_, &unterminated, [&](std::uint64_t offset, const char*, std::size_t) {
      ++line;
      if (offset == doubleRecord) recordLine = line;
      if (offset == doubleUid) uidLine = line;
      return true;
    });
    if (code != kIoOk) return unreadable(code);
    if (recordLine && (!faultLine || recordLine < faultLine) && (!uidLine || recordLine <= uidLine))
      return failAtLine(recordLine, "Satznummer doppelt");
    if (uidLine && (!faultLine || uidLine < faultLine)) return failAtLine(uidLine, "UID doppelt");
  }
  if (fault) return failAtLine(faultLine, fault);
  // Needed again only when new UIDs are made.
  std::vector<std::uint64_t>().swap(hashes_);
  return true;
}

bool StreamedUids::hashFileUids() {
  hashes_.reserve(slots_.size());
  bool unterminated = false;
  std::int64_t line = 0;
  const IoCode code = eachLine(*file_, &unterminated, [&](std::uint64_t, const char* text,
                                                          std::size_t n) {
    if (++line == 1) return true;
    const char* tab = static_cast<const char*>(std::memchr(text, '\t', n));
    tab = static_cast<const char*>(std::memchr(tab + 1, '\t', n - (tab + 1 - text)));
    hashes_.push_back(uidHash(tab + 1, n - (tab + 1 - text)));
    return true;
  });
  if (code != kIoOk) {
    problem_ = ansiToUtf8(ioErrorText(code)) + ": " + uids_.path_;
    return false;
  }
  std::sort(hashes_.begin(), hashes_.end());
  return true;
}

StreamedUids::Slot* StreamedUids::find(std::int32_t record) {
  auto below = [](const Slot& s, std::int32_t r) { return s.record < r; };
  auto it = std::lower_bound(slots_.begin(), slots_.end(), record, below);
  if (it != slots_.end() && it->record == record) return &*it;
  auto added = std::lower_bound(added_.begin(), added_.end(), record, below);
  return added != added_.end() && added->record == record ? &*added : nullptr;
}

bool StreamedUids::note(const Appointment& a) {
  if (a.recordNumber <= 0) {
    problem_ = "Die UID kann nicht gespeichert werden.";
    return false;
  }
  if (delegate_) return true;
  const std::uint32_t fingerprint = uidFingerprint(a.record);
  if (Slot* slot = find(a.recordNumber)) {
    if (slot->offset != kMade && slot->fingerprint == fingerprint) return true;
    // A stale entry: its record gets a new UID, as `uidFor` gives one.
    slot->fingerprint = fingerprint;
    slot->offset = kMade;
  } else {
    added_.push_back(Slot{a.recordNumber, fingerprint, kMade});
  }
  changes_ = true;
  return true;
}

bool StreamedUids::readLine(std::uint64_t offset, std::string* line) {
  char buffer[kMaxLine];
  std::size_t got = 0;
  const IoCode code = file_->readSomeAt(offset, buffer, sizeof buffer, &got);
  const void* lf = code == kIoOk ? std::memchr(buffer, '\n', got) : nullptr;
  if (!lf) {
    problem_ = ansiToUtf8(ioErrorText(code == kIoOk ? kIoReadFault : code)) + ": " + uids_.path_;
    return false;
  }
  line->assign(buffer, static_cast<std::size_t>(static_cast<const char*>(lf) - buffer));
  return true;
}

bool StreamedUids::commit() {
  if (!changes_ || delegate_) return true;
  changes_ = false;
  // New UIDs that cannot be stored are made for the run by the whole
  // mapping, so that the run gives the same ones again.
  if (uids_.inMemoryOnly_) return loadWhole();
  auto byRecord = [](const Slot& x, const Slot& y) { return x.record < y.record; };
  std::sort(added_.begin(), added_.end(), byRecord);
  // A record listed twice was noted twice: one line.
  added_.erase(std::unique(added_.begin(), added_.end(),
                           [](const Slot& x, const Slot& y) { return x.record == y.record; }),
               added_.end());
  if (file_ && !hashFileUids()) return false;

  FileSystem& fs = fileSystem();
  const std::string& path = uids_.path_;
  const std::string target = fs.resolvedPath(path);
  std::string directory = directoryOf(target);
  if (directory.empty()) directory = fs.currentDirectory();
  std::string temp;
  std::unique_ptr<File> out;
  IoCode code = retryStep(path, [&] { return fs.makeTempFile(directory, "WG", &temp); });
  if (code == kIoOk) code = retryStep(path, [&] { return fs.create(temp, &out); });
  std::uint64_t written = 0;
  std::string piece;
  piece.reserve(kReadPiece + kMaxLine);
  auto flush = [&] {
    if (piece.empty()) return kIoOk;
    const IoCode c = retryStep(path, [&] { return out->writeAt(written, piece.data(), piece.size()); });
    written += piece.size();
    piece.clear();
    return c;
  };
  if (code == kIoOk) piece = std::string(kHeader) + "\n";
  std::string line;
  char head[32];
  // The file's entries and the added ones, merged in record order.
  std::size_t i = 0, j = 0;
  while (code == kIoOk && (i < slots_.size() || j < added_.size())) {
    const bool fromFile =
        j == added_.size() || (i < slots_.size() && slots_[i].record < added_[j].record);
    Slot& slot = fromFile ? slots_[i++] : added_[j++];
    const std::uint64_t at = written + piece.size();
    if (slot.offset == kMade) {
      std::string fresh;
      do fresh = makeUid();
      while (std::binary_search(hashes_.begin(), hashes_.end(),
                                uidHash(fresh.data(), fresh.size())));
      std::snprintf(head, sizeof head, "%d\t%08x\t", slot.record, slot.fingerprint);
      piece += head;
      piece += fresh;
    } else {
      if (!readLine(slot.offset, &line)) {
        out.reset();
        fs.remove(temp);
        file_.reset();  // the offsets moved on: nothing is read from it
        return false;
      }
      piece += line;
    }
    piece += '\n';
    slot.offset = at;
    if (piece.size() >= kReadPiece) code = flush();
  }
  if (code == kIoOk) code = flush();
  if (code == kIoOk) code = retryStep(path, [&] { return out->sync(); });
  // What the user set on the old file (a private mode, a group) stays.
  if (code == kIoOk && fs.exists(target))
    code = retryStep(path, [&] { return fs.copyAttributes(target, temp); });
  if (code == kIoOk) code = retryStep(path, [&] { return fs.rename(temp, target); });
  if (code != kIoOk) {
    out.reset();
    if (!temp.empty()) fs.remove(temp);
    file_.reset();  // the offsets moved on: nothing is read from it
    problem_ = "Die Datei " + path + " konnte nicht geschrieben werden.";
    return false;
  }
  fs.syncDirectory(directoryOf(target));
  // The lines are read back from the file just written, whoever renames
  // another over it meanwhile; the mapping in memory is read anew next time.
  file_ = std::move(out);
  uids_.loaded_ = false;
  std::vector<std::uint64_t>().swap(hashes_);
  return true;
}

bool StreamedUids::uidFor(const Appointment& a, std::string* uid) {
  Slot* slot = delegate_ ? nullptr : find(a.recordNumber);
  if (!slot || slot->offset == kMade || !file_ ||
      slot->fingerprint != uidFingerprint(a.record)) {
    // Not seen by `note`, or changed since: the whole mapping serves it.
    if (uids_.uidFor(a, uid)) return true;
    problem_ = uids_.problem_;
    return false;
  }
  std::string line;
  if (!readLine(slot->offset, &line)) return false;
  const std::size_t tab = line.find('\t', line.find('\t') + 1);
  *uid = line.substr(tab + 1);
  return true;
}
