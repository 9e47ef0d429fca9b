// The UID file beside the store: reading, checking, rewriting, and keeping
// the mapping in step with the store's changes.
#include "store/appointment_uids.h"

#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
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
