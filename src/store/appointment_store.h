// The one object through which the program reads and changes appointments.
//
// The store owns LUMO.TER and its three index files, keeps keys and records
// consistent, answers the range queries of the views, stores, changes and
// deletes single appointments (with the occupancy check), tells its
// listeners of every change, keeps the run's backup LUMO.TE~ and at the end
// asks whether the run's changes stay.
//
// Consistency across crashes: the index files get the stamp of LUMO.TER at
// every clean close, and a marker file LUMOIDX.ALT exists in the program
// directory from just before the first change of a run until the files are
// closed cleanly. Opening rebuilds the indexes when the stamps differ or the
// marker is there. Within one change the record is written in a single
// write, so after a crash every appointment is as it was before or after the
// change that was cut; the rebuilt indexes follow LUMO.TER. The run's
// backup (run_backup.h) keeps what the run overwrites in LUMOTER.VOR until
// LUMO.TE~ is made whole at the end; an open finishes what a crash left of
// it before anything else.
//
// The three index files are kept open together for the whole run; they
// share one page cache. `useDateIndex` and its siblings only make sure the
// index is open, so callers that search an index themselves (free-slot
// search, planning run, day overview) call them first as before.
//
// Every file step asks the retry question (the layers below do it); a
// declined step ends the operation with false, and what was done stays done.
//
// The class is defined in one file per concept: appointment_store.cc (the
// opening and the brackets around a change), store_consistency.cc (the
// files, marker and stamps, the rebuild and repair of the indexes),
// store_queries.cc (the range and text queries, the walk of every record),
// key_range_visit.cc (visitKeys), store_changes.cc (storing, changing and
// deleting, with the clash check, and the listeners) and store_run_end.cc
// (the run's backup and closeStore).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_names.h"
#include "common/file_system.h"
#include "store/appointment_keys.h"
#include "store/appointment_list.h"
#include "store/appointment_record.h"
#include "store/appointment_uids.h"
#include "store/index_file.h"
#include "store/page_cache.h"
#include "store/record_file.h"
#include "store/run_backup.h"
#include "store/store_lock.h"

class Calendar;
class StoreListener;
class StoreQuestions;
struct WorkingHours;

// The text match of a text search, applied to an appointment's text where
// it lies in the scan's buffer (valid for the call only).
using TextMatch = std::function<bool(std::string_view text)>;
// The same for a match that wants its own copy of each text.
using TextCopyMatch = std::function<bool(const std::string& text)>;

// Why an open gave no store.
enum class StoreOpenFailure {
  none,
  busy,      // another program holds the store (it has been said which)
  unusable,  // a file step was declined or the files are unusable
  readOnlyFolder,  // the folder cannot be written (it has been said)
};

class AppointmentStore {
 public:
  // openStore: opens the store in `directory` (ending in "/") for writing,
  // as the one writer of the directory (see store_lock.h), rebuilding the
  // indexes when they do not match LUMO.TER, or creates an empty store
  // when LUMO.TER does not exist. Null when another program holds the store
  // (after a message naming it), a file step was declined or the files are
  // unusable; `failure` tells which.
  static std::unique_ptr<AppointmentStore> open(const std::string& directory,
                                                StoreOpenFailure* failure);
  static std::unique_ptr<AppointmentStore> open(const std::string& directory) {
    return open(directory, nullptr);
  }
  // Opens the store for reading beside a writer: a shared lock, every file
  // opened read-only, nothing created, written, synced or stamped. A
  // missing LUMO.TER reads as an empty store. Indexes that may lag behind
  // LUMO.TER (a run cut short that no writer has repaired yet) or that fail
  // their checks are not used: the queries then read LUMO.TER itself. Every
  // change is refused.
  static std::unique_ptr<AppointmentStore> openForReading(const std::string& directory,
                                                          StoreOpenFailure* failure = nullptr);

  // For a program that keeps the store open for a long time (the desktop
  // program): from now on readers may open the store between changes. Each
  // change takes the files lock and, before letting it go, writes its index
  // pages and headers, so that the files on disk are whole.
  void shareWithReaders();
  // Brackets a change made beside the store's own entries (the
  // character-set switch); the store's entries bracket themselves.
  class ChangeScope {
   public:
    explicit ChangeScope(AppointmentStore& store) : store_(store), ok_(store.beginChange()) {}
    ~ChangeScope() { store_.endChange(); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    bool ok() const { return ok_; }

   private:
    AppointmentStore& store_;
    bool ok_;
  };
  bool readOnly() const { return readOnly_; }
  // A change is being made (a question of it, such as the clash dialog or
  // the retry question, may be open meanwhile).
  bool inChange() const { return changeDepth_ > 0; }
  // False when the store answers its queries by reading LUMO.TER (a
  // reader whose indexes are missing or not current): the index files must
  // then not be walked directly.
  bool indexesInUse() const { return !scanOnly_; }
  // How often indexes were found damaged in this run (and rebuilt, or left
  // for reading LUMO.TER). A caller that walks a long list in pieces starts
  // again when it changes: pieces listed before may lack keys.
  int indexRepairs() const { return indexRepairs_; }
  // The records in use that a scan of LUMO.TER found unreadable (a day
  // outside the calendar, as a block of zeros gives), in record order.
  const std::vector<std::int32_t>& unreadableRecords() const { return unreadable_; }
  // For a caller that found the indexes lacking keys (a list of every day
  // shorter than the records in use): handled as damage found by a query.
  bool reportIndexesShort();

  // With unconfirmed changes: closeStore(true), whose answer cannot stop
  // the destruction; otherwise the files are closed.
  ~AppointmentStore();
  AppointmentStore(const AppointmentStore&) = delete;
  AppointmentStore& operator=(const AppointmentStore&) = delete;

  // --- Who hears of changes and who answers questions --------------------
  // Listeners are told of each change in the order they were added.
  void addListener(StoreListener* listener);
  void removeListener(StoreListener* listener);
  // A run of changes that the listeners hear of as one (StoreChangeRun in
  // store/store_change_run.h); nested runs count as part of the outer one.
  void beginChanges();
  void endChanges();
  // The clash questions, and what the free-slot search needs. Without
  // questions a clash simply refuses the store.
  void setQuestions(StoreQuestions* questions) { questions_ = questions; }
  void setSchedule(const Calendar* calendar, const WorkingHours* hours) {
    calendar_ = calendar;
    hours_ = hours;
  }
  StoreQuestions* questions() const { return questions_; }
  const Calendar* calendar() const { return calendar_; }
  const WorkingHours* workingHours() const { return hours_; }

  // --- Indexes -------------------------------------------------------------
  bool useDateIndex();
  bool useDepartmentIndex();
  bool useAreaIndex();
  // The key-range visitor, the way code outside store/ walks an index:
  // `up` hands `visit` the entries of the index of `kind` from the first
  // whose key is not below `from` upwards, `down` from the last one below
  // `from` downwards, each with the appointment it names, until `visit`
  // gives false or the index ends. The index must be in use (useAreaIndex
  // ... and indexesInUse). `visit` may read appointments but must not
  // change the store.
  // The walk makes the checks of the range queries: the search's landing,
  // the order of the items, each key against its record, the pages it
  // leaves (index_file.h). Found damage is repaired as a query repairs it;
  // when nothing was handed to `visit` yet and the indexes were rebuilt,
  // the walk starts again by itself. Otherwise it ends with `damaged`:
  // what `visit` was given is to be dropped, and the caller answers from
  // the range queries, which read the rebuilt indexes or LUMO.TER. Keys of
  // indexes that lag behind LUMO.TER (a change cut short) whose records do
  // not carry them are no appointments and are passed over.
  enum class KeyDirection { up, down };
  enum class KeyWalk { done, failed, damaged };  // failed: a read was declined
  KeyWalk visitKeys(IndexKind kind, const IndexKey& from, KeyDirection direction,
                    const std::function<bool(const IndexEntry&, const Appointment&)>& visit);
  // The same walk over the keys alone, for a caller that reads the
  // records it needs itself and checks them against their keys (the
  // lines of a list read from the index): the landing, the order and the
  // pages are checked, each entry's record is not read, and every entry
  // is handed out. False when a read was declined or damage was found
  // (repaired as above; what `visit` was given is then to be dropped).
  bool visitKeys(IndexKind kind, const IndexKey& from, KeyDirection direction,
                 const std::function<bool(const IndexEntry&)>& visit);
  // The occupancy check's question, in one search: the entry just below
  // `from` and the first one not below it, each with its appointment and
  // passing over the record `skip` (0: none). Checked and repaired as
  // visitKeys walks; `damaged` means the caller answers from the range
  // queries.
  struct KeyNeighbours {
    bool hasBelow = false;
    Appointment below;
    bool hasAbove = false;
    Appointment above;
  };
  KeyWalk nearestKeys(IndexKind kind, const IndexKey& from, std::int32_t skip,
                      KeyNeighbours* neighbours);
  // The engine beneath, for store/ itself and for tests that damage or
  // count its files; other code asks the store.
  IndexFile& dateIndex() { return *dateIndex_; }
  IndexFile& departmentIndex() { return *departmentIndex_; }
  IndexFile& areaIndex() { return *areaIndex_; }

  // --- Records -------------------------------------------------------------
  // Whether `recordNumber` names a record of LUMO.TER (1 up to the record
  // count), in use or free: a number from an index, a file or an argument is
  // checked with it before it is read.
  bool hasRecord(std::int64_t recordNumber) const {
    return recordNumber >= 1 && recordNumber < data_.recordCount();
  }
  // The engine beneath (see dateIndex).
  RecordFile& dataFile() { return data_; }
  // Reads record `appointment->recordNumber` with its text in memory form.
  bool readAppointment(Appointment* appointment);
  // Adds the appointment as a new record (setting its record number) and
  // inserts its keys; no check, no notification, no backup: the last step
  // of storeAppointment for an appointment not stored before, the
  // benchmarks' unchecked bulk load, and tests that need appointments the
  // check would refuse (overlapping ones). Everything else stores through
  // storeAppointment.
  bool addNew(Appointment* appointment);
  // Calls `visit` for every record in use, in record order, reading runs of
  // records per file step; the appointment passed is valid only during the
  // call. Stops early when `visit` gives false. False when a read was
  // declined.
  bool forEachRecord(const std::function<bool(const Appointment&)>& visit);
  // A 64-bit digest of every record of LUMO.TER as its bytes lie in the
  // file, in use or free: `(*digests)[n]` for record n, [0] unused, never 0
  // for a record. Whoever wrote a record (this program, another writer, the
  // DOS edition), its digest changes with it; the sync compares them with
  // what it saw last time instead of decoding every record
  // (store/record_digests.cc). False when a read was declined.
  bool recordDigests(std::vector<std::uint64_t>* digests);

  // --- The one entry for adding, changing and deleting --------------------
  // A new appointment (record number 0) is added, a stored one rewritten,
  // one with its delete mark deleted. A timed appointment is first checked
  // against its area; on a clash the questions decide, and `appointment`
  // carries the adjusted date, time or duration afterwards. On success a new
  // appointment carries its record number.
  bool storeAppointment(Appointment& appointment);
  // Undoes one change of a larger step that could not be completed (the
  // deletion of a department or an area with its appointments): `original`
  // is put back as it was stored before the change, without the occupancy
  // check (it stood there before). With `wasDeleted` the change freed its
  // record, which is added again and takes the most recently freed number,
  // so that undoing in reverse order gives every one its old number back.
  // The listeners hear of it.
  bool putBack(const Appointment& original, bool wasDeleted);

  // --- Identities ------------------------------------------------------------
  // The UIDs of the appointments (LUMO.UID beside the store). The store keeps
  // them in step with its own changes: deletes drop a UID, edits carry it
  // on, packing renumbers it, undoing the run puts the file back.
  AppointmentUids& uids() { return uids_; }

  // --- Range queries ---------------------------------------------------------
  // Fill `list` (added to what it holds) and record the query in it.
  bool listByDepartment(AppointmentList& list, std::int16_t department, std::int32_t firstDay,
                        std::int32_t lastDay);
  bool listByArea(AppointmentList& list, std::int16_t area, std::int32_t firstDay,
                  std::int32_t lastDay);
  bool listByDate(AppointmentList& list, std::int32_t firstDay, std::int32_t lastDay);
  // The first day from `fromDay` on that the date index (`department` and
  // `area` both negative), the department index or the area index holds a
  // key for; -1 when there is none. For walking a long list in pieces; the
  // pieces are then read with the list queries above. False when the index
  // cannot be read, or the store answers by scanning (indexesInUse false).
  bool nextListedDay(std::int16_t department, std::int16_t area, std::int32_t fromDay,
                     std::int32_t* day);
  // A full scan: every record in use whose text `matches`. `filter` and
  // `ignoreCase` are recorded in the list.
  // A lambda that takes a std::string_view fits both forms: pass it as a
  // TextMatch.
  bool listByText(AppointmentList& list, const std::string& filter, bool ignoreCase,
                  const TextMatch& matches);
  bool listByText(AppointmentList& list, const std::string& filter, bool ignoreCase,
                  const TextCopyMatch& matches);

  // --- Consistency -----------------------------------------------------------
  // Builds all three indexes anew from LUMO.TER.
  bool rebuildIndexes();
  // LUMO.TER has a stamp, the three index files have the same one, and no
  // marker of an interrupted run is there.
  bool filesConsistent();

  // --- End of the run -------------------------------------------------------
  // Closes the files and gives the indexes the stamp of LUMO.TER. With `ask`
  // and unconfirmed changes asks "Änderungen in der Termindatei speichern?":
  // Cancel gives false (the store stays open and usable), No puts LUMO.TER
  // back as it was before the run's first change (only when this run's
  // backup exists; otherwise the user is told and the changes stay), Yes
  // keeps them. Afterwards the store is closed; true.
  bool closeStore(bool ask);
  bool isOpen() const { return data_.isOpen(); }
  // The run's changes are no longer offered for undoing; the next change
  // writes a fresh backup.
  void acceptChanges();

  // For a step that puts a new LUMO.TER in place (the character-set
  // switch): the marker is set and the data file closed; the caller then
  // replaces the file and reopens it.
  bool releaseDataFile();
  bool reopenDataFile() { return openData(); }

  bool dirty() const { return dirty_; }
  // True once this run's backup was written successfully.
  bool backupWritten() const { return backupWritten_; }
  // For a caller that keeps every change and never offers the undo at the
  // end (the command-line tool): the runs write no LUMO.TE~, so that a
  // single change costs no copy of the whole data file. closeStore(true)
  // then finds no backup and keeps the changes, as it does when the copy
  // failed.
  void leaveOutRunBackup() { runBackup_ = false; }

  const std::string& directory() const { return directory_; }
  const std::string& dataFileName() const { return dataName_; }
  std::string fileName(const char* name) const { return directory_ + name; }

 private:
  friend class StorePacker;
  friend class BulkLoad;

  // --- Opening (appointment_store.cc) ---------------------------------------
  explicit AppointmentStore(const std::string& directory);
  static std::unique_ptr<AppointmentStore> openWriter(const std::string& directory,
                                                      StoreOpenFailure* failure);

  bool beginChange();
  void endChange();

  // --- The files and their consistency (store_consistency.cc) ---------------
  bool openIndexes();
  bool closeIndexes();
  bool createIndexes();
  bool openData();
  // Removes the temporary files of a packing, an undo or a rewrite that a
  // crash cut short.
  void removeCrashLeftovers();
  // Writes the marker before the first change after a clean state.
  bool markIndexesStale();
  // With every file closed: stamps and marker say the files agree again.
  bool markFilesConsistent();
  // Rebuilds the indexes found damaged and says so, once per run; false
  // when they could not be rebuilt.
  bool repairDamagedIndexes();
  // The cheap checks at open: an index is empty exactly when LUMO.TER has
  // no record in use, its key count is the number of records in use, and
  // its first key is the key of a record in use.
  bool indexesLookSound();
  bool indexLooksSound(IndexFile& index, int kind);

  // --- The run's backup (store_run_end.cc) -----------------------------------
  // Before the first change of a run: the run's backup (run_backup.h).
  void writeBackup();
  // Before LUMO.TER is rewritten whole (packing, the character-set switch):
  // the run's backup becomes the full LUMO.TE~, or, where that cannot be
  // made, the run can no longer be undone.
  void settleBackupBeforeRewrite();

  // --- Changes (store_changes.cc) --------------------------------------------
  bool resolveClash(Appointment& appointment, bool* goOn);
  // Keys into dateIndex, areaIndex, departmentIndex; out in the reverse
  // order. A key already present (or already gone) is no failure.
  bool insertKeys(const Appointment& appointment);
  bool removeKeys(const Appointment& appointment);
  void notifyRemoved(const Appointment& old);
  void notifyAdded(const Appointment& now);

  // --- Queries (store_queries.cc) --------------------------------------------
  enum class RangeOutcome { ok, failed, damaged };
  // seekFirstNotBelow that also checks the item before the one found;
  // `misplaced` when the search landed past keys it should have found.
  // `atStart` (when given): no item lies before the one found.
  IoCode seekChecked(IndexFile& index, int kind, const IndexKey& low, IndexEntry* found,
                     bool* misplaced, bool* atStart);
  // The keys low..high of `index` (an index of `kind`) into `list`; a key
  // whose record does not carry it is damage. `added` collects the record
  // numbers put into the list, when given.
  RangeOutcome listRange(IndexFile& index, int kind, const IndexKey& low, const IndexKey& high,
                         AppointmentList& list, std::vector<std::int32_t>* added);
  // listRange with the repair: on damage the indexes are rebuilt once (or,
  // where that cannot be, LUMO.TER is read straight) and the query answered
  // again.
  bool queryRange(IndexFile& index, int kind, const IndexKey& low, const IndexKey& high,
                  AppointmentList& list);
  // Every record in use whose key of `kind` lies in low..high, read straight
  // from LUMO.TER.
  bool scanRange(int kind, const IndexKey& low, const IndexKey& high, AppointmentList& list);
  bool keyMatchesRecord(int kind, const IndexEntry& entry, const Appointment& record) const;
  IndexFile& indexOf(IndexKind kind);
  // Where a search for `from` lands: the first item not below it and the
  // one before, each with its record, checked as seekChecked does; the
  // position stays on `before`.
  struct KeyLanding {
    IndexEntry found;
    IndexEntry before;
    bool hasFound = false;
    bool hasBefore = false;
    bool foundCarried = false;  // the record carries the key
    bool beforeCarried = false;
    Appointment foundRecord;
    Appointment beforeRecord;
  };
  RangeOutcome landKeys(IndexFile& index, IndexKind kind, const IndexKey& from,
                        KeyLanding* landing);
  // Reads the entry's record into `into`: whether it carries the key.
  // `ok` false when the read was declined.
  bool carriesKey(IndexKind kind, const IndexEntry& entry, Appointment* into, bool* ok);
  // visitKeys, each entry's record read and checked with `readEach`.
  KeyWalk walkWithRepair(IndexKind kind, const IndexKey& from, KeyDirection direction,
                         bool readEach,
                         const std::function<bool(const IndexEntry&, const Appointment&)>& visit);
  // One walk of visitKeys; `handedOut` tells whether `visit` was called.
  RangeOutcome walkKeys(IndexFile& index, IndexKind kind, const IndexKey& from,
                        KeyDirection direction, bool readEach,
                        const std::function<bool(const IndexEntry&, const Appointment&)>& visit,
                        bool* handedOut);
  // While the indexes hold exactly the keys of LUMO.TER: the entry's record
  // is in use and carries its key. False otherwise, and when the record
  // cannot be read.
  bool recordHoldsKey(IndexKind kind, const IndexEntry& entry);

  std::string directory_;
  std::string dataName_;
  // Declared before the files, so that it is released after they are closed.
  std::unique_ptr<StoreLock> lock_;
  PageCache cache_;
  RecordFile data_;
  RunBackup backup_;
  std::unique_ptr<IndexFile> dateIndex_;
  std::unique_ptr<IndexFile> departmentIndex_;
  std::unique_ptr<IndexFile> areaIndex_;
  AppointmentUids uids_;
  std::vector<StoreListener*> listeners_;
  int changeRunDepth_ = 0;
  StoreQuestions* questions_ = nullptr;
  const Calendar* calendar_ = nullptr;
  const WorkingHours* hours_ = nullptr;
  bool dirty_ = false;
  bool runBackup_ = true;
  bool backupTried_ = false;
  bool backupWritten_ = false;
  bool markerSet_ = false;
  // The indexes hold exactly the keys of LUMO.TER (opened consistent, or
  // built completely); only then may a close stamp them.
  bool indexesTrusted_ = false;
  // The repair of damaged indexes was tried (and told) in this run.
  bool damageRepaired_ = false;
  bool readOnly_ = false;
  // A reader without usable indexes (or without LUMO.TER): the queries
  // read LUMO.TER itself.
  bool scanOnly_ = false;
  int changeDepth_ = 0;
  int indexRepairs_ = 0;
  std::vector<std::int32_t> unreadable_;
};
