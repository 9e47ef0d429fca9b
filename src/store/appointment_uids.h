// Stable identities of appointments: the file LUMO.UID beside the store.
//
// An appointment record has no room for an identity, and its record number
// changes with packing and is reused after a delete, so the identity that
// iCalendar and the calendar servers need (a UID) lives in a file of its
// own, which the DOS edition never opens. A UID is made at first use (an
// export, a sync) or given by an import; the store keeps the mapping through
// edits, deletes and packing; a store without the file simply has no UIDs
// yet.
//
// File format (UTF-8 text, lines ending in LF; fields separated by TAB):
//   line 1:   "LUMORASK-UID 2"
//   the base, written whole at each rewrite, in two sorted sections:
//     "R", record number (decimal, >= 1), fingerprint (8 hex digits),
//          SEQUENCE ("-" or decimal), DTSTAMP ("-" or the UTC text as the
//          event gave it), the UID (1..1000 bytes, no control characters);
//          ascending by record number
//     "U", the UID, its record number; ascending by the UID's bytes.
//          The same entries as the "R" lines, for the way from UID to record
//   the journal, appended behind the base, one line per change:
//     "+", record, fingerprint, SEQUENCE, DTSTAMP, UID: the record's entry
//          from now on (one that held the UID before was given a "-" first)
//     "-", record: the record has no entry any more
//     "?", fingerprint, day number, SEQUENCE, DTSTAMP, UID: an appointment
//          with that fingerprint on that day is about to be stored or
//          deleted under the UID (see `intend`)
//     "!", UID: the intention for the UID is settled
// Record numbers and UIDs are unique in the mapping. A last journal line
// without its LF is what a crash cut from an append: it is left out.
// Version 1 ("LUMORASK-UID 1", lines of record, fingerprint and UID in any
// order) is still read; a writer rewrites it as version 2 when it loads it.
//
// Memory: of the base only every 64th key of each section is held, with
// where its line is; a lookup reads the stretch of 64 lines it falls in.
// Those keys are kept beside the file in LUMOUID.IDX (store/uid_marks_file.h)
// with a digest of each stretch, so that opening the mapping reads them and
// the journal instead of checking the whole base; a stretch is checked
// against its digest when it is read, and one that differs sends the
// reader back to the whole check.
// The journal is held in memory and folded into a new base (a rewrite of
// the file) when it holds 32,768 entries (or four times as many lines),
// and at the end of a batch that left more than 4,096; so memory stays at
// some 10 MB at most, whatever the size of the store.
//
// The fingerprint is a hash of the appointment's contents (in memory form)
// at the time its entry was last confirmed. It guards against a mapping
// that went stale behind the program's back: the DOS edition may change,
// delete, re-add or pack records without knowing this file, and a crash may
// cut between a record change and its journal line. An entry whose
// fingerprint no longer matches its record is not trusted: the appointment
// gets a new UID at its next use, so that a UID never passes to another
// appointment.
//
// Writing: each change appends its journal line (made durable at once, or
// at `commit` inside a batch); a fold writes the file anew crash-safely
// (temporary name, then rename, keeping the old file's attributes). Before
// each change the file is read again when another program changed it
// meanwhile. A damaged file is never written to once the damage is seen:
// every operation then fails with `problem()` naming the file and the
// line, until the file is repaired or removed. (Damage in a stretch of the
// base that no lookup has read yet is seen when one reads it, or at the
// next fold, which reads the whole base first.)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_names.h"
#include "store/uid_lines.h"
#include "store/uid_marks_file.h"

struct Appointment;
struct AppointmentRecord;
class File;

// The hash of an appointment's contents kept beside its UID. The text is
// taken as it reads back from LUMO.TER under the current character set.
std::uint32_t uidFingerprint(const AppointmentRecord& record);
// A new random UID of the form "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx@lumorask".
std::string makeUid();
// Whether `uid` may be kept in the file (1..1000 bytes, none below 0x20).
bool isStorableUid(std::string_view uid);

class AppointmentUids {
 public:
  // `directory` ends in "/"; the file is directory + "LUMO.UID".
  explicit AppointmentUids(const std::string& directory);
  ~AppointmentUids();
  AppointmentUids(const AppointmentUids&) = delete;
  AppointmentUids& operator=(const AppointmentUids&) = delete;

  // Reads the file when it was not read yet or changed on disk since. A
  // missing file is an empty mapping. False when the file is damaged or
  // cannot be read; `problem()` says why (UTF-8).
  bool load();
  const std::string& problem() const { return problem_; }
  const std::string& fileName() const { return path_; }

  // The UID of the stored appointment `a` (as read from the store, with its
  // record number): the one it has, else a new one, which is written to the
  // file before this returns true.
  bool uidFor(const Appointment& a, std::string* uid);
  // The UID of `a` when it has one that still matches it; "" otherwise.
  // Makes none and writes nothing.
  std::string existingUid(const Appointment& a);
  // The same with the version of the event it came from.
  bool existingEntry(const Appointment& a, UidEntry* entry);
  // The record number whose entry carries `uid`, 0 when none. The caller
  // reads that record and confirms it with `existingUid`, since the entry
  // may be stale.
  std::int32_t recordFor(const std::string& uid);
  // Gives the stored appointment `a` the UID `uid` (an imported event keeps
  // its peer's UID), with the version of its event. An entry that held
  // `uid` for another record is dropped. False for a UID that cannot be
  // stored, a damaged file or a failed write.
  bool assign(const Appointment& a, const std::string& uid, const UidVersion& version = {});
  // Every entry whose UID is `base` or `base` followed by "#" or "+" (the
  // dated copies of one event), trusted or not: (record, UID, version).
  // Reads the stretch of the file those lie in, not the file.
  bool forEachCopy(const std::string& base,
                   const std::function<void(std::int32_t, const UidEntry&)>& visit);

  // --- An import's changes, committed with their appointments -------------
  // Before the appointment `a` (its contents as they will be stored; its
  // record number may be 0) is stored, changed or deleted under `uid`: a
  // journal line says so, so that a cut between the record and its entry
  // is found again (`intentions`) instead of leaving an appointment
  // without its UID.
  bool intend(const Appointment& a, const std::string& uid, const UidVersion& version);
  // The intention for `uid` is done or given up.
  bool settle(const std::string& uid);
  struct Intention {
    std::uint32_t fingerprint = 0;
    std::int32_t day = 0;
    UidVersion version;
    std::string uid;
  };
  // The intentions a run cut short left unsettled (read from the file).
  const std::vector<Intention>& intentions() const { return intentions_; }

  // --- What the store tells of its changes ---------------------------------
  // `old` was rewritten as `now` under the same record number: a trusted
  // entry follows the new contents, a stale one is dropped.
  bool changed(const Appointment& old, const Appointment& now);
  // The record was deleted, or a record number was (re)used for a new
  // appointment: whatever entry it had is dropped, so a reused number never
  // inherits a UID.
  bool removed(std::int32_t recordNumber);
  // Packing and every renumbering: `newNumberOf[old]` is the new number of
  // record `old` (0 = gone; numbers beyond the vector are gone too).
  bool renumbered(const std::vector<std::int32_t>& newNumberOf);

  // While the store holds its files for the whole run (a writer that does
  // not share them between changes), no other program can rewrite the
  // file: once read, it is not looked at again before each change.
  void setHeldForTheRun(bool held) { heldForTheRun_ = held; }
  // For a store opened for reading: UIDs not yet given are made for the
  // run without being stored (an export from a folder that cannot be
  // written): the mapping is then worked on in a copy in the system's
  // temporary directory, removed at the end, and LUMO.UID is never written.
  void keepInMemoryOnly() { inMemoryOnly_ = true; }

  // How many journal entries are folded into a new base (32,768; fewer in
  // tests, so that they see folds).
  void foldJournalAt(std::size_t lines) { foldAt_ = lines; }

  // --- Batches ---------------------------------------------------------------
  // Between `beginBatch` and `commit` the journal lines are made durable
  // once, at `commit`, not after each change.
  void beginBatch();
  bool commit();

  // --- Undo of a run ----------------------------------------------------------
  // The store takes the file's state when it writes its run backup (its
  // length; a copy beside it is made only before the file is rewritten)
  // and puts it back when the run's changes are undone.
  void takeSnapshot();
  bool restoreSnapshot();

 private:
  struct Slot {
    bool removed = false;
    UidEntry entry;
  };
  // Every 64th line of a section: its key, where it starts, the digest of
  // its stretch.
  using RecordMark = UidRecordMark;
  using UidMark = UidKeyMark;
  enum class Stretch { read, failed, differs };

  bool fail(const std::string& why);
  bool damagedAt(std::int64_t line, const char* what);
  bool scan(bool whole = false);
  void clearMapping();
  bool scanV2(File& file, std::uint64_t size);
  bool scanJournal(File& file, std::uint64_t from, std::uint64_t size, std::int64_t number);
  bool takeMarks(std::uint64_t size);
  bool checkWhole();
  void writeMarks();
  bool upgrade(File& v1, std::uint64_t size, const std::string& target);
  bool applyJournalLine(std::string_view line);
  bool fold(const std::vector<std::int32_t>* newNumberOf);
  bool workingCopy();
  bool append(const std::string& line);
  bool persist();

  bool baseEntry(std::int32_t record, UidEntry* entry);
  std::int32_t baseRecordOf(const std::string& uid);
  bool entryOf(std::int32_t record, UidEntry* entry);
  bool setEntry(std::int32_t record, const UidEntry& entry, bool fresh = false);
  bool dropEntry(std::int32_t record);
  void applySet(std::int32_t record, const UidEntry& entry);
  void applyRemove(std::int32_t record);
  Stretch readStretch(int section, std::size_t mark);
  std::uint64_t stretchEnd(std::size_t mark, bool uids) const;

  std::string path_;      // LUMO.UID
  std::string marksPath_; // LUMOUID.IDX
  std::string working_;   // the file worked on: path_, or the copy of a read-only run
  std::string problem_;
  bool loaded_ = false;
  bool damaged_ = false;
  bool batch_ = false;
  bool unsynced_ = false;
  bool heldForTheRun_ = false;
  bool inMemoryOnly_ = false;
  std::int64_t stamp_ = 0;  // of the file as last read or written; 0 = absent
  std::uint64_t size_ = 0;
  std::unique_ptr<File> file_;
  std::uint64_t uidsAt_ = 0, journalAt_ = 0, endAt_ = 0;
  std::vector<RecordMark> recordMarks_;
  std::vector<UidMark> uidMarks_;
  std::size_t baseCount_ = 0;
  // The marks came from LUMOUID.IDX: each stretch is checked as it is read.
  bool marksUnchecked_ = false;
  // LUMOUID.IDX holds the marks of the base read (written by the first
  // change after a whole check, so that a reader never writes it).
  bool marksOnDisk_ = false;
  // The journal: what changed since the base, by record and by UID.
  std::map<std::int32_t, Slot> journal_;
  std::map<std::string, std::int32_t> journalUids_;
  std::size_t journalLines_ = 0;
  std::size_t foldAt_ = 32768;
  std::vector<Intention> intentions_;
  // The stretch of each section read last ([0] records, [1] UIDs).
  std::uint64_t stretchAt_[2] = {0, 0};
  std::string stretch_[2];
  static constexpr std::uint64_t kNoFile = ~std::uint64_t{0};
  bool keepSnapshotBeforeRewrite();
  bool snapshotTaken_ = false;
  bool snapshotCopied_ = false;
  std::uint64_t snapshotSize_ = kNoFile;  // of the file at the snapshot
  std::string snapshot_;  // the copy kept before a rewrite; "" when none
};

// LUMO.UID for an export of any size: `open`, `note` for every appointment
// to export (which makes the UIDs that are missing), `commit` (which makes
// them durable before any text goes out), then `uidFor` for each in any
// order. In a folder that cannot be written the UIDs made are kept for the
// run only (`AppointmentUids::keepInMemoryOnly`) and stay the same through
// it.
class StreamedUids {
 public:
  explicit StreamedUids(AppointmentUids& uids) : uids_(uids) {}

  bool open();
  bool note(const Appointment& a);
  bool commit();
  bool uidFor(const Appointment& a, std::string* uid);
  const std::string& problem() const { return problem_; }

 private:
  bool failed();
  AppointmentUids& uids_;
  std::string problem_;
};
