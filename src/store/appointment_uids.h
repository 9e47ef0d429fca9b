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
// File format (UTF-8 text, lines ending in LF):
//   line 1:    "LUMORASK-UID 1"
//   each more: record number (decimal, >= 1), TAB, fingerprint (8 hex
//              digits), TAB, the UID (1..1000 bytes, no control characters)
// Record numbers and UIDs are unique in the file.
//
// The fingerprint is a hash of the appointment's contents (in memory form)
// at the time its entry was last confirmed. It guards against a mapping
// that went stale behind the program's back: the DOS edition may change,
// delete, re-add or pack records without knowing this file, and a crash may
// cut between a record change and the rewrite of this file. An entry whose
// fingerprint no longer matches its record is not trusted: the appointment
// gets a new UID at its next use, so that a UID never passes to another
// appointment.
//
// Writing: the whole file is rewritten crash-safely (temporary name, then
// rename) after each change, or once at `commit` inside a batch. Before each
// change the file is read again when another program rewrote it meanwhile.
// A damaged file is never overwritten: every operation then fails with
// `problem()` naming the file and the line, until the file is repaired or
// removed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_names.h"

struct Appointment;
struct AppointmentRecord;

// The hash of an appointment's contents kept beside its UID. The text is
// taken as it reads back from LUMO.TER under the current character set.
std::uint32_t uidFingerprint(const AppointmentRecord& record);
// A new random UID of the form "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx@lumorask".
std::string makeUid();
// Whether `uid` may be kept in the file (1..1000 bytes, none below 0x20).
bool isStorableUid(const std::string& uid);

class AppointmentUids {
 public:
  // `directory` ends in "/"; the file is directory + "LUMO.UID".
  explicit AppointmentUids(const std::string& directory);

  // Reads the file when it was not read yet or changed on disk since. A
  // missing file is an empty mapping. False when the file is damaged or
  // cannot be read; `problem()` says why (UTF-8).
  bool load();
  const std::string& problem() const { return problem_; }
  const std::string& fileName() const { return path_; }

  // The UID of the stored appointment `a` (as read from the store, with its
  // record number): the one it has, else a new one, which is written to the
  // file (or kept for `commit` in a batch) before this returns true.
  bool uidFor(const Appointment& a, std::string* uid);
  // The UID of `a` when it has one that still matches it; "" otherwise.
  // Makes none and writes nothing.
  std::string existingUid(const Appointment& a);
  // The record number whose entry carries `uid`, 0 when none. The caller
  // reads that record and confirms it with `existingUid`, since the entry
  // may be stale.
  std::int32_t recordFor(const std::string& uid);
  // Gives the stored appointment `a` the UID `uid` (an imported event keeps
  // its peer's UID). An entry that held `uid` for another record is
  // dropped. False for a UID that cannot be stored, a damaged file or a
  // failed write.
  bool assign(const Appointment& a, const std::string& uid);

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
  // written), and the file is never written.
  void keepInMemoryOnly() { inMemoryOnly_ = true; }

  // --- Batches ---------------------------------------------------------------
  // Between `beginBatch` and `commit` changes stay in memory and are written
  // once; many assignments (an import, an export) cost one rewrite.
  void beginBatch();
  bool commit();

  // --- Undo of a run ----------------------------------------------------------
  // The store takes the file's state when it writes its run backup and puts
  // it back when the run's changes are undone.
  void takeSnapshot();
  bool restoreSnapshot();

  std::size_t size() const { return byRecord_.size(); }
  // Every entry as read (trusted or not; confirm with `existingUid`), in
  // record order: for finding all dated copies of one event's UID.
  template <typename Visit>
  void forEachEntry(Visit visit) const {
    for (const auto& [record, entry] : byRecord_) visit(record, entry.uid);
  }

 private:
  struct Entry {
    std::uint32_t fingerprint = 0;
    std::string uid;
  };

  bool parse(const std::string& contents);
  std::string serialize() const;
  // After a change in memory: writes the file unless a batch is open.
  bool persist();
  bool write();
  void dropRecord(std::int32_t recordNumber);

  std::string path_;
  std::string problem_;
  bool loaded_ = false;
  bool damaged_ = false;
  bool batch_ = false;
  bool pending_ = false;
  bool heldForTheRun_ = false;
  bool inMemoryOnly_ = false;
  std::int64_t stamp_ = 0;  // of the file as last read or written; 0 = absent
  std::map<std::int32_t, Entry> byRecord_;
  std::unordered_map<std::string, std::int32_t> byUid_;
  bool snapshotTaken_ = false;
  bool snapshotExists_ = false;
  std::string snapshot_;
};
