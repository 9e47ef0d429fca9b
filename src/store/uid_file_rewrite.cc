// LUMO.UID on disk: reading and checking it (building the sparse index of
// its base and taking its journal into memory), the upgrade of version 1,
// the journal's appends, the fold into a new base, the copy a read-only
// run works on and the snapshot for the undo of a run.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/byte_digest.h"
#include "store/appointment_uids.h"

namespace {

constexpr std::size_t kStride = 64;       // one index mark per this many lines
constexpr std::size_t kPiece = 1u << 20;  // bytes written at once

std::uint64_t crossHash(std::string_view uid, std::int32_t record) {
  std::uint64_t h = bytesDigest(uid.data(), uid.size()) ^ (static_cast<std::uint64_t>(record) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 31;
  return h * 0xBF58476D1CE4E5B9ull;
}

bool isJournalTag(char c) { return c == '+' || c == '-' || c == '?' || c == '!'; }

// The marks of one section of the base as its lines go by: one every
// kStride lines, each given the digest of its stretch when the next one
// begins and, by `close`, when the section ends.
template <typename Mark>
class SectionMarks {
 public:
  explicit SectionMarks(std::vector<Mark>& marks) : marks_(marks) {}
  // The line `text` (without its LF) with key `key`, starting at `offset`.
  template <typename Key>
  void add(Key&& key, std::uint64_t offset, std::string_view text) {
    if (lines_++ % kStride == 0) {
      close();
      marks_.push_back({std::forward<Key>(key), offset, 0});
    }
    stretch_.add(text);
  }
  void close() {
    if (!marks_.empty()) marks_.back().digest = stretch_.value();
    stretch_ = StretchDigest();
  }
  std::size_t lines() const { return lines_; }

 private:
  std::vector<Mark>& marks_;
  StretchDigest stretch_;
  std::size_t lines_ = 0;
};

std::string padded(std::int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(n));
  return text;
}

// Writes a file in pieces; the first failed step ends it.
struct PieceWriter {
  PieceWriter(File& file, const std::string& fileName) : out(file), name(fileName) {}
  File& out;
  const std::string& name;
  std::uint64_t written = 0;
  std::string piece;
  IoCode code = kIoOk;

  void add(const std::string& text) {
    piece += text;
    if (piece.size() >= kPiece) flush();
  }
  bool flush() {
    if (code == kIoOk && !piece.empty()) {
      code = retryStep(name, [&] { return out.writeAt(written, piece.data(), piece.size()); });
      written += piece.size();
    }
    piece.clear();
    return code == kIoOk;
  }
};

// A new temporary file in `directory` ("" for the system's), opened.
IoCode makeTemp(const std::string& directory, const std::string& name, std::string* temp,
                std::unique_ptr<File>* out) {
  FileSystem& fs = fileSystem();
  IoCode code = retryStep(name, [&] { return fs.makeTempFile(directory, "WG", temp); });
  if (code == kIoOk) code = retryStep(name, [&] { return fs.create(*temp, out); });
  if (code != kIoOk && !temp->empty()) {
    fs.remove(*temp);
    temp->clear();
  }
  return code;
}

// Copies `from` (at most its first `limit` bytes) into the open, empty `out`.
IoCode copyInto(const std::string& from, File& out, std::uint64_t limit = ~std::uint64_t{0}) {
  std::unique_ptr<File> in;
  IoCode code = fileSystem().open(from, OpenMode::read, &in);
  std::vector<char> buffer(kPiece);
  std::uint64_t at = 0;
  while (code == kIoOk && at < limit) {
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - at));
    code = in->readSomeAt(at, buffer.data(), want, &got);
    if (code != kIoOk || got == 0) break;
    code = out.writeAt(at, buffer.data(), got);
    at += got;
  }
  if (code == kIoOk) code = out.sync();
  return code;
}

std::string folderOf(const std::string& path) {
  std::string directory = directoryOf(fileSystem().resolvedPath(path));
  return directory.empty() ? fileSystem().currentDirectory() : directory;
}

}  // namespace

// --- Reading ------------------------------------------------------------------

void AppointmentUids::clearMapping() {
  recordMarks_.clear();
  uidMarks_.clear();
  journal_.clear();
  journalUids_.clear();
  intentions_.clear();
  journalLines_ = 0;
  baseCount_ = 0;
  stretch_[0].clear();
  stretch_[1].clear();
  marksUnchecked_ = false;
  marksOnDisk_ = false;
  damaged_ = false;
  problem_.clear();
  uidsAt_ = journalAt_ = endAt_ = 0;
}

bool AppointmentUids::scan(bool whole) {
  file_.reset();
  clearMapping();
  unsynced_ = false;
  loaded_ = true;
  if (working_ == path_) stamp_ = uidFileStamp(path_);
  FileSystem& fs = fileSystem();
  if (!fs.exists(working_)) return true;
  std::unique_ptr<File> file;
  // A reader of the folder never opens LUMO.UID for writing.
  IoCode code = inMemoryOnly_ && working_ == path_ ? fs.open(working_, OpenMode::read, &file)
                                                   : fs.open(working_, OpenMode::readWrite, &file);
  if (code != kIoOk && !(inMemoryOnly_ && working_ == path_))
    code = fs.open(working_, OpenMode::read, &file);
  std::uint64_t size = 0;
  if (code == kIoOk) code = file->size(&size);
  if (code != kIoOk) {
    damaged_ = true;
    return fail(ansiToUtf8(ioErrorText(code)) + ": " + path_);
  }
  LineReader reader(*file, 0, size);
  std::string_view line;
  bool unterminated = false;
  if (!reader.next(&line, nullptr, &unterminated)) {
    if (reader.code() != kIoOk) {
      damaged_ = true;
      return fail(ansiToUtf8(ioErrorText(reader.code())) + ": " + path_);
    }
    if (!unterminated) return damagedAt(0, "die Kopfzeile fehlt");
    if (line != kUidHeaderV1 && line != kUidHeaderV2) return damagedAt(1, "unbekannte Kopfzeile");
    return damagedAt(1, "die letzte Zeile ist nicht abgeschlossen");
  }
  if (line == kUidHeaderV2) {
    file_ = std::move(file);
    if (!whole && takeMarks(size)) {
      if (scanJournal(*file_, journalAt_, size, 1 + 2 * static_cast<std::int64_t>(baseCount_)))
        return true;
      // The journal does not follow where the marks say the base ends:
      // the whole check finds out why.
      clearMapping();
    }
    return scanV2(*file_, size);
  }
  if (line != kUidHeaderV1) return damagedAt(1, "unbekannte Kopfzeile");
  // Version 1: written anew as version 2, beside it (then renamed over it)
  // or, for a reader, as the run's own copy.
  return upgrade(*file, size, inMemoryOnly_ ? std::string() : folderOf(path_));
}

bool AppointmentUids::scanV2(File& file, std::uint64_t size) {
  LineReader reader(file, 0, size);
  std::string_view line;
  std::uint64_t offset = 0;
  bool unterminated = false;
  reader.next(&line, &offset, &unterminated);  // the header, checked
  std::int64_t number = 1;
  int phase = 0;  // 0 "R" lines, 1 "U" lines
  std::int32_t lastRecord = 0;
  std::string lastUid;
  std::size_t uidCount = 0;
  std::uint64_t crossR = 0, crossU = 0;
  SectionMarks<RecordMark> recordMarks(recordMarks_);
  SectionMarks<UidMark> uidMarks(uidMarks_);
  uidsAt_ = journalAt_ = endAt_ = size;
  auto endOfBase = [&](std::uint64_t at) {
    if (phase == 0) uidsAt_ = at;
    journalAt_ = at;
    recordMarks.close();
    uidMarks.close();
    if (uidCount != baseCount_ || crossR != crossU)
      return damagedAt(number, "die Abschnitte passen nicht zusammen");
    return true;
  };
  while (reader.next(&line, &offset, &unterminated)) {
    ++number;
    if (line.size() < 2 || line[1] != '\t') return damagedAt(number, "unbekannte Zeile");
    const char tag = line[0];
    if (tag == 'R') {
      if (phase != 0) return damagedAt(number, "Zeile am falschen Platz");
      std::string_view f[6];
      std::int32_t record = 0;
      UidEntry entry;
      if (splitFields(line, f, 6) != 6) return damagedAt(number, "es fehlt ein Feld");
      if (!parseRecordNumber(f[1], &record) || record < 1)
        return damagedAt(number, "ungültige Satznummer");
      if (!parseFingerprint(f[2], &entry.fingerprint)) return damagedAt(number, "ungültige Prüfsumme");
      if (!parseVersion(f[3], f[4], &entry.version)) return damagedAt(number, "ungültige Fassung");
      if (!isStorableUid(f[5]))
        return damagedAt(number, "ungültige UID");
      if (record == lastRecord) return damagedAt(number, "Satznummer doppelt");
      if (record < lastRecord) return damagedAt(number, "Satznummern nicht aufsteigend");
      lastRecord = record;
      recordMarks.add(record, offset, line);
      ++baseCount_;
      crossR += crossHash(f[5], record);
    } else if (tag == 'U') {
      if (phase == 0) {
        phase = 1;
        uidsAt_ = offset;
      }
      std::string_view f[3];
      std::int32_t record = 0;
      if (splitFields(line, f, 3) != 3) return damagedAt(number, "es fehlt ein Feld");
      if (!isStorableUid(f[1]))
        return damagedAt(number, "ungültige UID");
      if (!parseRecordNumber(f[2], &record) || record < 1)
        return damagedAt(number, "ungültige Satznummer");
      if (uidCount > 0 && f[1] == lastUid) return damagedAt(number, "UID doppelt");
      if (uidCount > 0 && f[1] < std::string_view(lastUid))
        return damagedAt(number, "UIDs nicht aufsteigend");
      lastUid.assign(f[1]);
      uidMarks.add(lastUid, offset, line);
      ++uidCount;
      crossU += crossHash(f[1], record);
    } else if (isJournalTag(tag)) {
      if (!endOfBase(offset)) return false;
      return scanJournal(file, offset, size, number - 1);
    } else {
      return damagedAt(number, "unbekannte Zeile");
    }
  }
  if (reader.code() != kIoOk) {
    damaged_ = true;
    return fail(ansiToUtf8(ioErrorText(reader.code())) + ": " + path_);
  }
  if (unterminated && !line.empty() && isJournalTag(line[0])) {
    // The first journal line, cut short by a crash.
    if (!endOfBase(offset)) return false;
    return scanJournal(file, offset, size, number);
  }
  if (unterminated) return damagedAt(number + 1, "die letzte Zeile ist nicht abgeschlossen");
  if (!endOfBase(size)) return false;
  return scanJournal(file, size, size, number);
}

// The journal from `from` (where the base ends) to the end of the file;
// `number` is the line before it.
bool AppointmentUids::scanJournal(File& file, std::uint64_t from, std::uint64_t size,
                                  std::int64_t number) {
  LineReader reader(file, from, size);
  std::string_view line;
  std::uint64_t offset = from;
  bool unterminated = false;
  endAt_ = from;
  while (reader.next(&line, &offset, &unterminated)) {
    ++number;
    if (line.size() < 2 || line[1] != '\t') return damagedAt(number, "unbekannte Zeile");
    if (line[0] == 'R' || line[0] == 'U') return damagedAt(number, "Zeile am falschen Platz");
    if (!isJournalTag(line[0])) return damagedAt(number, "unbekannte Zeile");
    if (!applyJournalLine(line)) return damagedAt(number, "ungültige Änderungszeile");
    ++journalLines_;
    endAt_ = offset + line.size() + 1;
  }
  if (reader.code() != kIoOk) {
    damaged_ = true;
    return fail(ansiToUtf8(ioErrorText(reader.code())) + ": " + path_);
  }
  if (unterminated) {
    // An append a crash cut short: left out, and written over by the next.
    if (line.empty() || !isJournalTag(line[0]))
      return damagedAt(number + 1, "die letzte Zeile ist nicht abgeschlossen");
    endAt_ = offset;
  } else {
    endAt_ = size;
  }
  size_ = size;
  return true;
}

// The marks of LUMOUID.IDX, taken where they fit the file: in order, inside
// the base, the base where its header ends and no longer than the file, and
// the stretches at the edges of both sections as their digests say.
bool AppointmentUids::takeMarks(std::uint64_t size) {
  UidMarks m;
  if (!readUidMarks(marksPath_, &m)) return false;
  const std::uint64_t header = std::strlen(kUidHeaderV2) + 1;
  const std::uint64_t stretches = (m.baseCount + kStride - 1) / kStride;
  if (m.journalAt > size || m.uidsAt > m.journalAt || m.uidsAt < header ||
      m.records.size() != stretches || m.uids.size() != stretches)
    return false;
  if (m.baseCount == 0 && (m.uidsAt != header || m.journalAt != header)) return false;
  for (std::size_t i = 0; i < m.records.size(); ++i) {
    const std::uint64_t at = m.records[i].offset;
    if (i == 0 ? at != header
               : at <= m.records[i - 1].offset || m.records[i].record <= m.records[i - 1].record)
      return false;
    if (at >= m.uidsAt || m.records[i].record < 1) return false;
  }
  for (std::size_t i = 0; i < m.uids.size(); ++i) {
    const std::uint64_t at = m.uids[i].offset;
    if (i == 0 ? at != m.uidsAt : at <= m.uids[i - 1].offset || m.uids[i].uid <= m.uids[i - 1].uid)
      return false;
    if (at >= m.journalAt) return false;
  }
  recordMarks_ = std::move(m.records);
  uidMarks_ = std::move(m.uids);
  baseCount_ = static_cast<std::size_t>(m.baseCount);
  uidsAt_ = m.uidsAt;
  journalAt_ = m.journalAt;
  marksUnchecked_ = true;
  for (int section = 0; section < 2; ++section) {
    const std::size_t count = section == 0 ? recordMarks_.size() : uidMarks_.size();
    if (count == 0) continue;
    if (readStretch(section, 0) != Stretch::read || readStretch(section, count - 1) != Stretch::read) {
      clearMapping();
      return false;
    }
  }
  marksOnDisk_ = true;
  return true;
}

// A stretch differed from its digest: the whole base is checked and read
// as it is now (the journal with it, which holds every change so far).
bool AppointmentUids::checkWhole() {
  const bool unsynced = unsynced_;
  const bool ok = scan(true);
  unsynced_ = unsynced_ || unsynced;
  return ok;
}

void AppointmentUids::writeMarks() {
  marksOnDisk_ = true;  // tried once per base
  if (working_ != path_ || inMemoryOnly_ || marksUnchecked_) return;
  UidMarks m;
  m.uidsAt = uidsAt_;
  m.journalAt = journalAt_;
  m.baseCount = baseCount_;
  m.records = recordMarks_;
  m.uids = uidMarks_;
  writeUidMarks(marksPath_, path_, m);
}

bool AppointmentUids::applyJournalLine(std::string_view line) {
  std::string_view f[6];
  const std::size_t n = splitFields(line, f, 6);
  std::int32_t record = 0;
  switch (line[0]) {
    case '+': {
      UidEntry entry;
      if (n != 6 || !parseRecordNumber(f[1], &record) || record < 1 ||
          !parseFingerprint(f[2], &entry.fingerprint) || !parseVersion(f[3], f[4], &entry.version) ||
          !isStorableUid(f[5]))
        return false;
      entry.uid.assign(f[5]);
      // The UID's holder in the base lost it by a "-" line before.
      applySet(record, entry);
      return true;
    }
    case '-':
      if (n != 2 || !parseRecordNumber(f[1], &record) || record < 1) return false;
      applyRemove(record);
      return true;
    case '?': {
      Intention i;
      if (n != 6 || !parseFingerprint(f[1], &i.fingerprint) || !parseRecordNumber(f[2], &i.day) ||
          !parseVersion(f[3], f[4], &i.version) || f[5].size() > kMaxUidLength ||
          !isStorableUid(f[5]))
        return false;
      i.uid.assign(f[5]);
      intentions_.push_back(std::move(i));
      return true;
    }
    case '!': {
      if (n != 2) return false;
      auto it = std::find_if(intentions_.begin(), intentions_.end(),
                             [&](const Intention& i) { return i.uid == f[1]; });
      if (it != intentions_.end()) intentions_.erase(it);
      return true;
    }
  }
  return false;
}

bool AppointmentUids::upgrade(File& v1, std::uint64_t size, const std::string& directory) {
  // Sorted twice, by record and by UID, in runs on disk where they do not
  // fit in memory; the doubles show up side by side. The line numbers
  // travel along, so that the first fault is named as a reading line by
  // line would find it.
  LineSort byRecord, byUid;
  LineReader reader(v1, 0, size);
  std::string_view line;
  bool unterminated = false;
  reader.next(&line, nullptr, &unterminated);
  std::int64_t number = 1, faultLine = 0;
  const char* fault = nullptr;
  while (!fault && reader.next(&line, nullptr, &unterminated)) {
    ++number;
    std::string_view f[3];
    std::int32_t record = 0;
    std::uint32_t fingerprint = 0;
    if (splitFields(line, f, 3) != 3) fault = "es fehlt ein Feld";
    else if (!parseRecordNumber(f[0], &record) || record < 1) fault = "ungültige Satznummer";
    else if (!parseFingerprint(f[1], &fingerprint)) fault = "ungültige Prüfsumme";
    else if (!isStorableUid(f[2])) fault = "ungültige UID";
    if (fault) {
      faultLine = number;
      break;
    }
    byRecord.add(padded(record) + padded(number) + std::string(f[1]) + "\t" + std::string(f[2]));
    byUid.add(std::string(f[2]) + "\t" + padded(number) + padded(record));
  }
  if (reader.code() != kIoOk) {
    damaged_ = true;
    return fail(ansiToUtf8(ioErrorText(reader.code())) + ": " + path_);
  }
  if (!fault && unterminated) {
    fault = "die letzte Zeile ist nicht abgeschlossen";
    faultLine = number + 1;
  }

  std::string temp;
  std::unique_ptr<File> out;
  IoCode code = makeTemp(directory, path_, &temp, &out);
  if (code != kIoOk) return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  PieceWriter w(*out, path_);
  w.add(std::string(kUidHeaderV2) + "\n");
  std::int64_t doubleLine = 0;
  const char* doubleWhat = nullptr;
  auto found = [&](std::int64_t at, const char* what) {
    if (doubleLine == 0 || at < doubleLine) {
      doubleLine = at;
      doubleWhat = what;
    }
  };
  std::string sorted, previous;
  while (byRecord.next(&sorted)) {
    const std::string record = sorted.substr(0, 10);
    if (!previous.empty() && previous == record) found(std::stoll(sorted.substr(10, 10)), "Satznummer doppelt");
    previous = record;
    const std::size_t tab = sorted.find('\t', 20);
    w.add("R\t" + std::to_string(std::stol(record)) + "\t" + sorted.substr(20, tab - 20) +
          "\t-\t-\t" + sorted.substr(tab + 1) + "\n");
  }
  previous.clear();
  bool first = true;
  while (byUid.next(&sorted)) {
    const std::size_t tab = sorted.rfind('\t');
    const std::string uid = sorted.substr(0, tab);
    if (!first && uid == previous) found(std::stoll(sorted.substr(tab + 1, 10)), "UID doppelt");
    first = false;
    w.add("U\t" + uid + "\t" + std::to_string(std::stol(sorted.substr(tab + 11))) + "\n");
    previous = uid;
  }
  if (byRecord.code() != kIoOk || byUid.code() != kIoOk) code = kIoWriteFault;
  FileSystem& fs = fileSystem();
  if (fault || doubleWhat) {
    out.reset();
    fs.remove(temp);
    if (doubleWhat && (!fault || doubleLine <= faultLine)) return damagedAt(doubleLine, doubleWhat);
    return damagedAt(faultLine, fault);
  }
  if (code == kIoOk && w.flush()) code = retryStep(path_, [&] { return out->sync(); });
  else if (code == kIoOk) code = w.code;
  const std::string target = fs.resolvedPath(path_);
  if (code == kIoOk && !inMemoryOnly_ && !keepSnapshotBeforeRewrite()) code = kIoWriteFault;
  if (code == kIoOk && !inMemoryOnly_) {
    code = retryStep(path_, [&] { return fs.copyAttributes(target, temp); });
    if (code == kIoOk) code = retryStep(path_, [&] { return fs.rename(temp, target); });
    if (code == kIoOk) fs.syncDirectory(directoryOf(target));
  }
  out.reset();
  if (code != kIoOk) {
    fs.remove(temp);
    loaded_ = false;  // tried again next time
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  if (inMemoryOnly_) working_ = temp;
  return scan();
}

// --- Writing ------------------------------------------------------------------

bool AppointmentUids::workingCopy() {
  std::string temp;
  std::unique_ptr<File> out;
  IoCode code = makeTemp("", path_, &temp, &out);
  if (code == kIoOk) {
    if (fileSystem().exists(path_)) {
      code = copyInto(path_, *out);
    } else {
      const std::string header = std::string(kUidHeaderV2) + "\n";
      code = out->writeAt(0, header.data(), header.size());
    }
  }
  out.reset();
  if (code != kIoOk) {
    if (!temp.empty()) fileSystem().remove(temp);
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  working_ = temp;
  return scan();
}

bool AppointmentUids::append(const std::string& line) {
  if (damaged_) return false;
  if (inMemoryOnly_ && working_ == path_ && !workingCopy()) return false;
  if (!file_) {
    // No file yet: one with the header alone, then the line behind it.
    if (writeFileAtomically(working_, std::string(kUidHeaderV2) + "\n") != kIoOk) {
      loaded_ = false;
      return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
    }
    if (!scan()) return false;
    if (!file_) return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  if (!marksOnDisk_) writeMarks();
  const IoCode code =
      retryStep(path_, [&] { return file_->writeAt(endAt_, line.data(), line.size()); });
  if (code != kIoOk) {
    // What reached the disk is read again (a cut line is left out).
    loaded_ = false;
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  endAt_ += line.size();
  if (endAt_ > size_) size_ = endAt_;
  ++journalLines_;
  unsynced_ = true;
  // The stamp tells another program's change from this one's; a writer
  // that holds the files for the run has no other program to tell from.
  if (working_ == path_ && !heldForTheRun_) stamp_ = uidFileStamp(path_);
  return true;
}

bool AppointmentUids::persist() {
  // Memory goes with the entries the journal holds; the lines that cost
  // none (intentions settled, an entry changed again) only lengthen the
  // reading of the file.
  if (journal_.size() >= foldAt_ || journalLines_ >= 4 * foldAt_) return fold(nullptr);
  if (batch_ || !unsynced_) return true;
  unsynced_ = false;
  if (file_ && retryStep(path_, [&] { return file_->sync(); }) != kIoOk) {
    loaded_ = false;
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  return true;
}

bool AppointmentUids::fold(const std::vector<std::int32_t>* newNumberOf) {
  if (damaged_) return false;
  // The base is read whole below and trusted line by line: checked first
  // where only its marks were.
  if (marksUnchecked_ && !checkWhole()) return false;
  if (inMemoryOnly_ && working_ == path_ && !workingCopy()) return false;
  if (!keepSnapshotBeforeRewrite()) return false;
  FileSystem& fs = fileSystem();
  std::string temp;
  std::unique_ptr<File> out;
  const std::string directory = working_ == path_ ? folderOf(path_) : std::string();
  IoCode code = makeTemp(directory, path_, &temp, &out);
  if (code != kIoOk) return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  auto mapped = [&](std::int32_t record) -> std::int32_t {
    if (!newNumberOf) return record;
    if (record < 0 || static_cast<std::size_t>(record) >= newNumberOf->size()) return 0;
    return (*newNumberOf)[static_cast<std::size_t>(record)];
  };
  // Packing keeps the order of the records; another renumbering is sorted.
  bool inOrder = true;
  if (newNumberOf) {
    std::int32_t last = 0;
    for (std::int32_t to : *newNumberOf) {
      if (to <= 0) continue;
      if (to <= last) inOrder = false;
      last = to;
    }
  }
  // The new base is written with its index marks, so that it need not be
  // read again.
  std::vector<RecordMark> recordMarks;
  std::vector<UidMark> uidMarks;
  SectionMarks<RecordMark> records(recordMarks);
  SectionMarks<UidMark> uids(uidMarks);
  PieceWriter w(*out, path_);
  w.add(std::string(kUidHeaderV2) + "\n");
  auto writeR = [&](std::int32_t record, std::string_view line) {
    records.add(record, w.written + w.piece.size(),
                line.substr(0, line.size() - (!line.empty() && line.back() == '\n')));
    w.piece.append(line.data(), line.size());
    if (w.piece.size() >= kPiece) w.flush();
  };
  LineSort reordered;
  std::string text;
  auto emitR = [&](std::int32_t record, const UidEntry& entry, std::string_view raw) {
    const std::int32_t to = mapped(record);
    if (to <= 0) return;
    if (raw.empty() || to != record) {
      text = entryLine('R', to, entry);
      raw = text;
    }
    if (inOrder) writeR(to, raw);
    else reordered.add(padded(to) + std::string(raw));
  };
  std::string_view line;
  bool unterminated = false;
  bool readOk = true;
  {
    std::unique_ptr<LineReader> base;
    if (file_) base = std::make_unique<LineReader>(*file_, 0, uidsAt_);
    if (base) base->next(&line, nullptr, &unterminated);  // the header
    auto j = journal_.begin();
    std::string raw;
    while (base && base->next(&line, nullptr, &unterminated)) {
      std::string_view f[6];
      splitFields(line, f, 6);
      std::int32_t record = 0;
      parseRecordNumber(f[1], &record);
      for (; j != journal_.end() && j->first < record; ++j) {
        if (!j->second.removed) emitR(j->first, j->second.entry, {});
      }
      if (j != journal_.end() && j->first == record) {
        if (!j->second.removed) emitR(j->first, j->second.entry, {});
        ++j;
        continue;
      }
      UidEntry entry;
      if (newNumberOf) {
        parseFingerprint(f[2], &entry.fingerprint);
        parseVersion(f[3], f[4], &entry.version);
        entry.uid.assign(f[5]);
      }
      raw.assign(line);
      raw += '\n';
      emitR(record, entry, raw);
    }
    if (base && base->code() != kIoOk) readOk = false;
    for (; j != journal_.end(); ++j) {
      if (!j->second.removed) emitR(j->first, j->second.entry, {});
    }
  }
  if (!inOrder) {
    // Two old records onto one new number cannot come of a renumbering;
    // should it happen, the first keeps the entry.
    std::string sorted, last;
    while (reordered.next(&sorted)) {
      if (sorted.compare(0, 10, last) == 0) continue;
      last = sorted.substr(0, 10);
      std::int32_t record = 0;
      parseRecordNumber(std::string_view(last).substr(last.find_first_not_of('0')), &record);
      writeR(record, std::string_view(sorted).substr(10));
    }
  }
  const std::uint64_t uidsAt = w.written + w.piece.size();
  {
    std::unique_ptr<LineReader> base;
    if (file_) base = std::make_unique<LineReader>(*file_, uidsAt_, journalAt_);
    auto j = journalUids_.begin();
    auto emitU = [&](std::string_view uid, std::int32_t record, std::string_view raw) {
      const std::int32_t to = mapped(record);
      if (to <= 0) return;
      const std::uint64_t at = w.written + w.piece.size();
      if (raw.empty() || to != record) {
        const std::string text = uidLine(std::string(uid), to);
        uids.add(std::string(uid), at, std::string_view(text).substr(0, text.size() - 1));
        w.add(text);
      } else {
        uids.add(std::string(uid), at, raw);
        w.piece.append(raw.data(), raw.size());
        w.piece += '\n';
        if (w.piece.size() >= kPiece) w.flush();
      }
    };
    while (base && base->next(&line, nullptr, &unterminated)) {
      std::string_view f[3];
      splitFields(line, f, 3);
      std::int32_t record = 0;
      parseRecordNumber(f[2], &record);
      for (; j != journalUids_.end() && std::string_view(j->first) < f[1]; ++j)
        emitU(j->first, j->second, {});
      if (journal_.count(record) || journalUids_.count(std::string(f[1]))) continue;
      emitU(f[1], record, line);
    }
    if (base && base->code() != kIoOk) readOk = false;
    for (; j != journalUids_.end(); ++j) emitU(j->first, j->second, {});
  }
  const std::uint64_t journalAt = w.written + w.piece.size();
  records.close();
  uids.close();
  for (const Intention& i : intentions_) {
    char head[40];
    std::snprintf(head, sizeof head, "?\t%08x\t%d\t", i.fingerprint, i.day);
    w.add(head + versionFields(i.version) + i.uid + "\n");
  }
  if (!readOk || reordered.code() != kIoOk) code = kIoReadFault;
  if (code == kIoOk && !w.flush()) code = w.code;
  if (code == kIoOk) code = retryStep(path_, [&] { return out->sync(); });
  const std::string target = fs.resolvedPath(working_);
  if (code == kIoOk && fs.exists(target))
    code = retryStep(path_, [&] { return fs.copyAttributes(target, temp); });
  if (code == kIoOk) code = retryStep(path_, [&] { return fs.rename(temp, target); });
  if (code != kIoOk) {
    out.reset();
    fs.remove(temp);
    loaded_ = false;  // what is on disk is read again
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  fs.syncDirectory(directoryOf(target));
  // The file just written is the one read from now on.
  file_ = std::move(out);
  recordMarks_ = std::move(recordMarks);
  uidMarks_ = std::move(uidMarks);
  baseCount_ = records.lines();
  uidsAt_ = uidsAt;
  journalAt_ = journalAt;
  endAt_ = size_ = w.written;
  journal_.clear();
  journalUids_.clear();
  journalLines_ = intentions_.size();
  stretch_[0].clear();
  stretch_[1].clear();
  marksUnchecked_ = false;
  unsynced_ = false;
  loaded_ = true;
  if (working_ == path_) stamp_ = uidFileStamp(path_);
  writeMarks();
  return true;
}

// --- Undo of a run ------------------------------------------------------------

// The journal only grows between rewrites: the state at the snapshot is
// the file's first bytes, given back by truncation. Only before the file is
// rewritten (a fold, an upgrade) are those bytes copied aside.
void AppointmentUids::takeSnapshot() {
  FileSystem& fs = fileSystem();
  if (!snapshot_.empty()) fs.remove(snapshot_);
  snapshot_.clear();
  snapshotTaken_ = false;
  snapshotCopied_ = false;
  if (inMemoryOnly_) return;
  snapshotSize_ = kNoFile;
  if (fs.exists(path_)) {
    std::unique_ptr<File> file;
    if (fs.open(path_, OpenMode::read, &file) != kIoOk || file->size(&snapshotSize_) != kIoOk)
      return;
  }
  snapshotTaken_ = true;
}

bool AppointmentUids::keepSnapshotBeforeRewrite() {
  if (!snapshotTaken_ || snapshotCopied_ || working_ != path_) return true;
  if (snapshotSize_ == kNoFile) {
    snapshotCopied_ = true;  // nothing to keep: undoing removes the file
    return true;
  }
  std::string temp;
  std::unique_ptr<File> out;
  FileSystem& fs = fileSystem();
  if (makeTemp(folderOf(path_), path_, &temp, &out) != kIoOk ||
      copyInto(path_, *out, snapshotSize_) != kIoOk) {
    out.reset();
    if (!temp.empty()) fs.remove(temp);
    // Without the copy the run could not be undone: the file is not rewritten.
    return fail("Die Datei " + path_ + " konnte nicht geschrieben werden.");
  }
  snapshot_ = temp;
  snapshotCopied_ = true;
  return true;
}

bool AppointmentUids::restoreSnapshot() {
  if (!snapshotTaken_) return true;
  snapshotTaken_ = false;
  batch_ = false;
  loaded_ = false;
  file_.reset();
  FileSystem& fs = fileSystem();
  if (snapshotCopied_ && !snapshot_.empty()) {
    const bool ok = fs.rename(snapshot_, fs.resolvedPath(path_)) == kIoOk;
    if (ok) snapshot_.clear();
    return ok;
  }
  if (snapshotSize_ == kNoFile) return !fs.exists(path_) || fs.remove(path_) == kIoOk;
  std::unique_ptr<File> file;
  return fs.open(path_, OpenMode::readWrite, &file) == kIoOk &&
         file->truncate(snapshotSize_) == kIoOk && file->sync() == kIoOk;
}
