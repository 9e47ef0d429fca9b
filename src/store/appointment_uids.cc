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

// The running hash is passed in, so a longer input can be hashed in pieces. The exclusive-or must
// come before the multiplication; the product wraps modulo 2^32. Changing either step would leave
// fingerprints already stored in the file matching no record.
std::uint32_t fnv1a(std::uint32_t hash, const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::uint32_t uidFingerprint(const AppointmentRecord& record) {
  // The image with status 0 and nothing behind the text: what a reader of
  // the record sees, not how a delete or an earlier text left the bytes.
  AppointmentRecord copy = record;
  copy.status = 0;
  const int length = copy.usableTextLength();
  // Taken out before the array is wiped, since the wipe would clear the text as well.
  std::string text(copy.text, static_cast<std::size_t>(length));
  // Under "ASCII" the text reads back through the DOS code page; a letter
  // that has no place there comes back changed, and so must be hashed.
  if (storedCharacterSet() == CharacterSet::ascii) text = oemToAnsi(ansiToOem(text));
  std::memset(copy.text, 0, sizeof copy.text);
  std::memcpy(copy.text, text.data(), text.size());
  std::uint8_t image[AppointmentRecord::kSize];
  // Hashes the image that write() lays out, not the struct's memory, so padding between the
  // members cannot change the result.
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
  // The initial pid of -1 matches no process, so the first call in a thread always seeds.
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
  // Sets the version and variant bits of a random (version 4) UUID and keeps the other bits: 0xFF
  // becomes 0x4F here and 0xBF in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  char text[64];
  // 32 hex digits, 4 hyphens and the 9-character suffix make 45 characters, which fit the buffer
  // with their terminator.
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x@lumorask",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                bytes[15]);
  return text;
}

// A tab separates fields and a line feed ends a line in the UID file, so a UID holding either
// would break the line it is written to. All other control characters are refused too.
bool isStorableUid(std::string_view uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  for (char c : uid) {
    // Without the cast, a byte such as 0xC3 would be negative where char is signed, and would be
    // refused as a control character. Bytes from 0x80 up are allowed.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// Nothing is read here; the first operation that calls load() does that. working_ equals path_
// until the object works on a copy of its own.
AppointmentUids::AppointmentUids(const std::string& directory)
    : path_(directory + kUidFileName), marksPath_(directory + kUidMarksFileName), working_(path_) {}

AppointmentUids::~AppointmentUids() {
  // The file is closed before the names are removed. The file at path_ itself is never deleted
  // here, only a separate working copy and a snapshot.
  file_.reset();
  if (working_ != path_) fileSystem().remove(working_);
  if (!snapshot_.empty()) fileSystem().remove(snapshot_);
}

// Always returns false, so that a caller can record the reason and leave in one statement. Unlike
// damagedAt(), it does not mark the mapping as damaged.
bool AppointmentUids::fail(const std::string& why) {
  problem_ = why;
  return false;
}

bool AppointmentUids::damagedAt(std::int64_t line, const char* what) {
  damaged_ = true;
  problem_ = "Die Datei " + path_ + " ist beschädigt (Zeile " + std::to_string(line) + ": " +
             what + ").";
  return false;
}

bool AppointmentUids::load() {
  // A run's own copy, or a file nobody else may change: read once.
  if (loaded_ && (heldForTheRun_ || working_ != path_)) return !damaged_;
  // While the stamp is unchanged, a damaged file keeps failing here without being scanned again. A
  // read fault clears loaded_ instead, which forces a new scan.
  if (loaded_ && uidFileStamp(path_) == stamp_) return !damaged_;
  return scan();
}

// --- Lookups ------------------------------------------------------------------

std::uint64_t AppointmentUids::stretchEnd(std::size_t mark, bool uids) const {
  // A stretch ends where the next mark begins. The last one ends where the next part of the file
  // starts: record lines, then UID lines, then the journal. With record marks at 100 and 900 and
  // uidsAt_ at 1500, the stretches are 100 to 900 and 900 to 1500.
  if (uids) return mark + 1 < uidMarks_.size() ? uidMarks_[mark + 1].offset : journalAt_;
  return mark + 1 < recordMarks_.size() ? recordMarks_[mark + 1].offset : uidsAt_;
}

// Keeps one stretch per section in memory: section 1 is ordered by UID, section 0 by record
// number. On "differs" the caller runs checkWhole() and starts its search again from the marks.
AppointmentUids::Stretch AppointmentUids::readStretch(int section, std::size_t mark) {
  const bool uids = section == 1;
  const std::uint64_t from = uids ? uidMarks_[mark].offset : recordMarks_[mark].offset;
  const std::uint64_t to = stretchEnd(mark, uids);
  std::string& stretch = stretch_[section];
  // An empty buffer means that nothing valid is held. The failure paths clear the buffer but leave
  // stretchAt_ alone, so the offset by itself would not be proof enough.
  if (from == stretchAt_[section] && !stretch.empty()) return Stretch::read;
  stretch.resize(static_cast<std::size_t>(to - from));
  if (file_->readAt(from, stretch.data(), stretch.size()) != kIoOk) {
    stretch.clear();
    loaded_ = false;  // read anew next time
    fail(ansiToUtf8(ioErrorText(kIoReadFault)) + ": " + path_);
    return Stretch::failed;
  }
  if (marksUnchecked_ &&
      stretchDigest(stretch) != (uids ? uidMarks_[mark].digest : recordMarks_[mark].digest)) {
    stretch.clear();
    return Stretch::differs;
  }
  stretchAt_[section] = from;
  return Stretch::read;
}

bool AppointmentUids::baseEntry(std::int32_t record, UidEntry* entry) {
  // Finds the first mark beyond the record; the one before it covers the record. With marks at 1,
  // 200 and 400, record 250 gives the mark at 400 and so the stretch that starts at 200.
  auto it = std::upper_bound(recordMarks_.begin(), recordMarks_.end(), record,
                             [](std::int32_t r, const RecordMark& m) { return r < m.record; });
  if (it == recordMarks_.begin()) return false;
  const std::size_t mark = static_cast<std::size_t>(it - recordMarks_.begin()) - 1;
  if (const Stretch read = readStretch(0, mark); read != Stretch::read)
    return read == Stretch::differs && checkWhole() && baseEntry(record, entry);
  std::string_view rest(stretch_[0]);
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    // Stretches must consist of whole lines, each ending in a line feed. Without one, lf + 1 would
    // wrap to 0 and the loop would never advance.
    rest.remove_prefix(lf + 1);
    // Only the record number of the lines passed over is read (checked
    // when the file was read).
    std::int32_t number = 0;
    // The digits start after a one-character tag and a tab. For "57" the number goes from 0 to 5
    // to 57.
    for (std::size_t i = 2; i < line.size() && line[i] != '\t'; ++i)
      number = number * 10 + (line[i] - '0');
    if (number < record) continue;
    // The lines ascend by record number, so the first higher one proves that the record has no
    // line.
    if (number > record) return false;
    std::string_view f[6];
    splitFields(line, f, 6);
    parseFingerprint(f[2], &entry->fingerprint);
    parseVersion(f[3], f[4], &entry->version);
    entry->uid.assign(f[5]);
    return true;
  }
  return false;
}

// Searches the UID section as baseEntry() searches the record section, and returns 0 when nothing
// is found. The lines must be sorted in the byte order of std::string, because both the mark
// search and the early exit rely on it.
std::int32_t AppointmentUids::baseRecordOf(const std::string& uid) {
  auto it = std::upper_bound(uidMarks_.begin(), uidMarks_.end(), uid,
                             [](const std::string& u, const UidMark& m) { return u < m.uid; });
  if (it == uidMarks_.begin()) return 0;
  const std::size_t mark = static_cast<std::size_t>(it - uidMarks_.begin()) - 1;
  if (const Stretch read = readStretch(1, mark); read != Stretch::read)
    return read == Stretch::differs && checkWhole() ? baseRecordOf(uid) : 0;
  std::string_view rest(stretch_[1]);
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
    const std::size_t tab = line.find('\t', 2);
    const std::string_view text = line.substr(2, tab - 2);
    if (text < uid) continue;
    if (text != uid) return 0;
    std::int32_t number = 0;
    parseRecordNumber(line.substr(tab + 1), &number);
    return number;
  }
  return 0;
}

bool AppointmentUids::entryOf(std::int32_t record, UidEntry* entry) {
  auto it = journal_.find(record);
  if (it != journal_.end()) {
    // A removed slot hides the base's line for this record, so the search must not go on to the
    // base.
    if (it->second.removed) return false;
    *entry = it->second.entry;
    return true;
  }
  return baseEntry(record, entry);
}

std::string AppointmentUids::existingUid(const Appointment& a) {
  UidEntry entry;
  return existingEntry(a, &entry) ? entry.uid : std::string();
}

bool AppointmentUids::existingEntry(const Appointment& a, UidEntry* entry) {
  if (!load()) return false;
  // An entry counts only while the record still has the content it was made for. If record 12 now
  // holds another appointment, the old UID is not handed out for it.
  return entryOf(a.recordNumber, entry) && entry->fingerprint == uidFingerprint(a.record);
}

// Returns 0 both when no record holds the UID and when loading fails. The journal is asked first
// because it is newer than the base. If the base gives UID A to record 7 but the journal has since
// given 7 the UID B, looking up A yields 0.
std::int32_t AppointmentUids::recordFor(const std::string& uid) {
  if (!load()) return 0;
  auto it = journalUids_.find(uid);
  if (it != journalUids_.end()) return it->second;
  const std::int32_t record = baseRecordOf(uid);
  // A record the journal speaks of holds what the journal says.
  return record != 0 && journal_.count(record) == 0 ? record : 0;
}

bool AppointmentUids::forEachCopy(const std::string& base,
                                  const std::function<void(std::int32_t, const UidEntry&)>& visit) {
  if (!load()) return false;
  // For the base "abc" this accepts "abc", "abc#1" and "abc+2", but not "abcd".
  auto isCopy = [&](std::string_view uid) {
    return uid.size() >= base.size() && uid.compare(0, base.size(), base) == 0 &&
           (uid.size() == base.size() || uid[base.size()] == '#' || uid[base.size()] == '+');
  };
  // Wider than isCopy on purpose: "abc$" sorts between "abc#1" and "abc+2", so the walk must pass
  // over it and stop only where the prefix ends.
  auto prefixed = [&](std::string_view uid) {
    return uid.size() >= base.size() && uid.compare(0, base.size(), base) == 0;
  };
  // The base's lines from the stretch the UID would lie in, while they
  // begin with it; then the journal's.
  std::vector<std::pair<std::int32_t, std::string>> found;
  auto it = std::upper_bound(uidMarks_.begin(), uidMarks_.end(), base,
                             [](const std::string& u, const UidMark& m) { return u < m.uid; });
  // A base that sorts before the first mark may still have copies in the first stretch, as with
  // base "a" and first mark "a#1", so the walk starts there.
  std::size_t mark = it == uidMarks_.begin() ? 0 : static_cast<std::size_t>(it - uidMarks_.begin()) - 1;
  bool more = !uidMarks_.empty();
  for (; more && mark < uidMarks_.size(); ++mark) {
    // Starting over repeats no visit, since visit is first called after the whole walk is done.
    if (const Stretch read = readStretch(1, mark); read != Stretch::read)
      return read == Stretch::differs && checkWhole() && forEachCopy(base, visit);
    std::string_view rest(stretch_[1]);
    while (!rest.empty()) {
      const std::size_t lf = rest.find('\n');
      const std::string_view line = rest.substr(0, lf);
      rest.remove_prefix(lf + 1);
      std::string_view f[3];
      splitFields(line, f, 3);
      if (f[1] < std::string_view(base)) continue;
      if (!prefixed(f[1])) {
        more = false;
        break;
      }
      std::int32_t number = 0;
      if (isCopy(f[1]) && parseRecordNumber(f[2], &number) && journal_.count(number) == 0)
        found.push_back({number, std::string(f[1])});
    }
  }
  for (auto j = journalUids_.lower_bound(base); j != journalUids_.end() && prefixed(j->first); ++j) {
    if (isCopy(j->first)) found.push_back({j->second, j->first});
  }
  // The copies were collected first, so a visit that changes the mapping cannot disturb the walk.
  // Each is looked up again in case an earlier visit changed it.
  for (const auto& [number, uid] : found) {
    UidEntry entry;
    if (entryOf(number, &entry) && entry.uid == uid) visit(number, entry);
  }
  return true;
}

// --- Changes ------------------------------------------------------------------

void AppointmentUids::applySet(std::int32_t record, const UidEntry& entry) {
  auto old = journal_.find(record);
  // The record's former UID leaves the index first, or it would go on leading to this record.
  if (old != journal_.end() && !old->second.removed) journalUids_.erase(old->second.entry.uid);
  auto holder = journalUids_.find(entry.uid);
  // Another journal record holding this UID loses it, which keeps each UID with one record. A
  // holder known only from the base is not seen here; setEntry() drops that one beforehand.
  if (holder != journalUids_.end() && holder->second != record)
    journal_[holder->second] = Slot{true, {}};
  journal_[record] = Slot{false, entry};
  journalUids_[entry.uid] = record;
}

void AppointmentUids::applyRemove(std::int32_t record) {
  auto old = journal_.find(record);
  if (old != journal_.end() && !old->second.removed) journalUids_.erase(old->second.entry.uid);
  // The slot stays, marked as removed. Erasing it would bring the base's line back to life.
  journal_[record] = Slot{true, {}};
}

// Writes the journal line before changing the maps, so a failed append leaves them without the new
// entry. When a UID moves from record 7 to 9, the removal of 7 is appended before the line for 9.
// Pass fresh only for a UID just found to be unused, as it skips the search for another holder.
bool AppointmentUids::setEntry(std::int32_t record, const UidEntry& entry, bool fresh) {
  const std::int32_t other = fresh ? 0 : recordFor(entry.uid);
  if (other != 0 && other != record && !dropEntry(other)) return false;
  if (!append(entryLine('+', record, entry))) return false;
  applySet(record, entry);
  return persist();
}

// Only appends and updates the maps; the caller must call persist(), directly or through
// setEntry().
bool AppointmentUids::dropEntry(std::int32_t record) {
  if (!append("-\t" + std::to_string(record) + "\n")) return false;
  applyRemove(record);
  return true;
}

bool AppointmentUids::uidFor(const Appointment& a, std::string* uid) {
  if (a.recordNumber <= 0 || !load()) return false;
  const std::uint32_t fingerprint = uidFingerprint(a.record);
  UidEntry entry;
  if (entryOf(a.recordNumber, &entry) && entry.fingerprint == fingerprint) {
    *uid = entry.uid;
    return true;
  }
  std::string fresh;
  // Draws again if the UID is already in use, which also justifies passing fresh to setEntry()
  // below.
  do fresh = makeUid();
  while (recordFor(fresh) != 0);
  // Looked up just now: no other record holds it.
  if (!setEntry(a.recordNumber, UidEntry{fingerprint, {}, fresh}, true)) return false;
  *uid = fresh;
  return true;
}

bool AppointmentUids::assign(const Appointment& a, const std::string& uid,
                             const UidVersion& version) {
  if (a.recordNumber <= 0 || !isStorableUid(uid)) return fail("Die UID kann nicht gespeichert werden.");
  if (!load()) return false;
  UidEntry entry{uidFingerprint(a.record), version, uid};
  UidEntry now;
  // Assigning the same UID, content and version again writes nothing, so repeated runs do not
  // lengthen the journal.
  if (entryOf(a.recordNumber, &now) && now.uid == uid && now.fingerprint == entry.fingerprint &&
      now.version.sequence == version.sequence && now.version.stamp == version.stamp)
    return true;
  return setEntry(a.recordNumber, entry);
}

// Needs no record number, as the record is not written yet; the fingerprint and the day are noted
// with the UID instead. settle() closes the intention.
bool AppointmentUids::intend(const Appointment& a, const std::string& uid,
                             const UidVersion& version) {
  if (!isStorableUid(uid)) return fail("Die UID kann nicht gespeichert werden.");
  if (!load()) return false;
  Intention i{uidFingerprint(a.record), a.record.date, version, uid};
  char head[40];
  std::snprintf(head, sizeof head, "?\t%08x\t%d\t", i.fingerprint, i.day);
  const std::string line = head + versionFields(version) + uid + "\n";
  if (!append(line)) return false;
  intentions_.push_back(std::move(i));
  // Made durable before the record it stands for is written.
  return persist();
}

bool AppointmentUids::settle(const std::string& uid) {
  if (!load()) return false;
  auto it = std::find_if(intentions_.begin(), intentions_.end(),
                         [&](const Intention& i) { return i.uid == uid; });
  // With no open intention for this UID there is nothing to settle, which counts as success and
  // writes nothing.
  if (it == intentions_.end()) return true;
  if (!append("!\t" + uid + "\n")) return false;
  intentions_.erase(it);
  return persist();
}

bool AppointmentUids::changed(const Appointment& old, const Appointment& now) {
  if (!load()) return false;
  UidEntry entry;
  if (!entryOf(old.recordNumber, &entry)) return true;
  // The entry already failed to match the old content, so its UID did not belong to this
  // appointment. It is dropped rather than carried over to the new content.
  if (entry.fingerprint != uidFingerprint(old.record)) {
    if (!dropEntry(old.recordNumber)) return false;
    return persist();
  }
  const std::uint32_t fingerprint = uidFingerprint(now.record);
  if (fingerprint == entry.fingerprint) return true;
  // Only the fingerprint is replaced; the UID and its version survive the edit.
  entry.fingerprint = fingerprint;
  return setEntry(old.recordNumber, entry);
}

bool AppointmentUids::removed(std::int32_t recordNumber) {
  if (!load()) return false;
  UidEntry entry;
  if (!entryOf(recordNumber, &entry)) return true;
  return dropEntry(recordNumber) && persist();
}

bool AppointmentUids::renumbered(const std::vector<std::int32_t>& newNumberOf) {
  if (!load()) return false;
  // Open intentions do not matter here, as they carry no record number.
  if (baseCount_ == 0 && journal_.empty()) return true;
  return fold(&newNumberOf);
}

void AppointmentUids::beginBatch() { batch_ = true; }

bool AppointmentUids::commit() {
  // Cleared first, so that the fold or persist() below runs outside the batch.
  batch_ = false;
  // A batch that left a long journal folds it, so that the next reading
  // of the file (the next run) does not hold it in memory again.
  if (!damaged_ && journal_.size() >= foldAt_ / 8 && journal_.size() > 0) return fold(nullptr);
  return persist() && !damaged_;
}

// --- StreamedUids -------------------------------------------------------------

bool StreamedUids::failed() {
  // Copies the reason out of uids_ and always returns false, so callers can write "call ||
  // failed()".
  problem_ = uids_.problem();
  return false;
}

bool StreamedUids::open() {
  problem_.clear();
  if (!uids_.load()) return failed();
  // Begun only after loading succeeded, so a failed open() leaves no batch running. It lasts until
  // commit().
  uids_.beginBatch();
  return true;
}

bool StreamedUids::note(const Appointment& a) {
  // Checked here because uidFor() refuses such a number without setting a problem, and failed()
  // would then report an older one or none.
  if (a.recordNumber <= 0) {
    problem_ = "Die UID kann nicht gespeichert werden.";
    return false;
  }
  std::string uid;
  // The UID itself is not needed; the call is made so that the record has an entry.
  return uids_.uidFor(a, &uid) || failed();
}

bool StreamedUids::commit() { return uids_.commit() || failed(); }

bool StreamedUids::uidFor(const Appointment& a, std::string* uid) {
  return uids_.uidFor(a, uid) || failed();
}
