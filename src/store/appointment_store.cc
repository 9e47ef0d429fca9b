// The appointment store: opening with the consistency check, the index
// keys of each appointment, the single entry for changes with its
// notifications and backup, the range queries, and the end of the run.
#include "store/appointment_store.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/codepage.h"
#include "common/file_copy.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "common/character_set.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"
#include "store/clash_check.h"
#include "store/file_sync.h"
#include "store/index_rebuild.h"
#include "store/store_listener.h"
#include "store/store_questions.h"

namespace {

constexpr int kCaptionAttention = 40;  // "Achtung!"
// Records per read of a full scan: about 64 KB.
constexpr std::int32_t kScanRecordsPerRead = 480;

std::int64_t stampOf(const std::string& path) {
  std::int64_t stamp = 0;
  if (fileSystem().stamp(path, &stamp) != kIoOk) return 0;
  return stamp;
}

}  // namespace

AppointmentStore::AppointmentStore(const std::string& directory)
    : directory_(directory),
      dataName_(directory + kDataFileName),
      data_(RecordFileKind::data),
      backup_(directory, dataName_),
      dateIndex_(std::make_unique<IndexFile>(cache_)),
      departmentIndex_(std::make_unique<IndexFile>(cache_)),
      areaIndex_(std::make_unique<IndexFile>(cache_)),
      uids_(directory) {}

std::unique_ptr<AppointmentStore> AppointmentStore::open(const std::string& directory,
                                                         StoreOpenFailure* failure) {
  StoreOpenFailure ignored;
  if (!failure) failure = &ignored;
  std::unique_ptr<AppointmentStore> store = openWriter(directory, failure);
  if (store) *failure = StoreOpenFailure::none;
  return store;
}

std::unique_ptr<AppointmentStore> AppointmentStore::openWriter(const std::string& directory,
                                                               StoreOpenFailure* failure) {
  *failure = StoreOpenFailure::unusable;
  std::unique_ptr<AppointmentStore> store(new AppointmentStore(directory));
  FileSystem& fs = fileSystem();
  std::string holder;
  const IoCode locked = StoreLock::acquire(directory, StoreAccess::write, &store->lock_, &holder);
  if (locked == kIoAccessDenied) {
    prompts().messageBox("Die Termindatei wird gerade von einem anderen Programm benutzt! (" +
                             holder + ")",
                         stringText(40), MessageIcon::stop, MessageButtons::ok);
    *failure = StoreOpenFailure::busy;
    return nullptr;
  }
  // A directory where no lock file can be made (read-only) is used without
  // the guard, as the program's own single-instance lock does.
  if (store->lock_) store->uids_.setHeldForTheRun(true);
  if (store->cache_.setup() != kIoOk) return nullptr;
  store->removeCrashLeftovers();
  const bool undone = RunBackup::recover(directory, store->dataName_);
  store->markerSet_ = fs.exists(store->fileName(kIndexMarkerName));
  // An undo finished here leaves keys of the run's changes in the indexes.
  if (undone && !store->markIndexesStale()) return nullptr;

  if (fs.exists(store->dataName_)) {
    if (!store->openData()) return nullptr;
    if (store->filesConsistent()) {
      if (store->openIndexes() && store->indexesLookSound()) {
        store->indexesTrusted_ = true;
        return store;
      }
      // Stamps that agree over indexes that do not fit (a zeroed page, a
      // file swapped or taken from another store): rebuilt and told.
      if (!store->repairDamagedIndexes()) return nullptr;
      return store;
    }
    // Stamps that differ, an interrupted run, or an index that cannot be
    // opened: the keys are built anew from LUMO.TER.
    if (!store->rebuildIndexes()) return nullptr;
    return store;
  }

  // A new store: the marker first, so that a crash before the first clean
  // close leaves nothing that looks consistent by accident.
  if (!store->markIndexesStale()) return nullptr;
  if (!store->createIndexes()) return nullptr;
  if (store->data_.create(store->dataName_, AppointmentRecord::kSize) != kIoOk) return nullptr;
  store->indexesTrusted_ = true;
  return store;
}

std::unique_ptr<AppointmentStore> AppointmentStore::openForReading(const std::string& directory,
                                                                   StoreOpenFailure* failure) {
  StoreOpenFailure ignored;
  if (!failure) failure = &ignored;
  *failure = StoreOpenFailure::unusable;
  std::unique_ptr<AppointmentStore> store(new AppointmentStore(directory));
  store->readOnly_ = true;
  FileSystem& fs = fileSystem();
  std::string holder;
  if (StoreLock::acquire(directory, StoreAccess::read, &store->lock_, &holder) ==
      kIoAccessDenied) {
    prompts().messageBox("Die Termindatei wird gerade von einem anderen Programm ge\xE4ndert! (" +
                             holder + ")",
                         stringText(40), MessageIcon::stop, MessageButtons::ok);
    *failure = StoreOpenFailure::busy;
    return nullptr;
  }
  if (store->cache_.setup(PageCache::kReaderBufferCount) != kIoOk) return nullptr;
  if (!fs.exists(store->dataName_)) {
    store->scanOnly_ = true;
    *failure = StoreOpenFailure::none;
    return store;
  }
  if (store->data_.openReadOnly(store->dataName_, AppointmentRecord::kSize) != kIoOk) {
    return nullptr;
  }
  // A writer that is alive keeps the files whole between its changes, its
  // marker notwithstanding; without one, stamps and marker decide.
  const bool current = store->filesConsistent() ||
                       (fs.exists(store->fileName(kIndexMarkerName)) &&
                        StoreLock::writerAlive(directory));
  if (current && store->openIndexes() && store->indexesLookSound()) {
    store->indexesTrusted_ = true;
  } else {
    if (current) store->repairDamagedIndexes();  // says the files are read directly
    store->closeIndexes();
    store->scanOnly_ = true;
  }
  *failure = StoreOpenFailure::none;
  return store;
}

void AppointmentStore::shareWithReaders() {
  if (!lock_ || readOnly_) return;
  // The files as they are now must be whole before readers come.
  for (IndexFile* index : {dateIndex_.get(), departmentIndex_.get(), areaIndex_.get()}) {
    index->writeThrough();
  }
  uids_.setHeldForTheRun(false);
  lock_->shareBetweenChanges();
}

bool AppointmentStore::beginChange() {
  if (readOnly_) return false;
  if (changeDepth_++ > 0 || !lock_ || !lock_->sharing()) return true;
  const std::string name = fileName(kStoreLockName);
  if (retryStep(name, [&] { return lock_->beginChange(); }) != kIoOk) {
    --changeDepth_;
    return false;
  }
  return true;
}

void AppointmentStore::endChange() {
  if (readOnly_ || changeDepth_ == 0) return;
  if (--changeDepth_ > 0 || !lock_ || !lock_->sharing()) return;
  // Readers coming after this change find whole files: every changed page
  // and the headers are on disk (the data file writes its header through).
  for (IndexFile* index : {dateIndex_.get(), departmentIndex_.get(), areaIndex_.get()}) {
    if (index->isOpen()) index->writeThrough();
  }
  lock_->endChange();
}

AppointmentStore::~AppointmentStore() {
  if (dirty_ && closeStore(true)) return;
  closeStore(false);
}

// --- Listeners ---------------------------------------------------------------

void AppointmentStore::addListener(StoreListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void AppointmentStore::removeListener(StoreListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AppointmentStore::beginChanges() {
  if (changeRunDepth_++ > 0) return;
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->changesBegun();
}

void AppointmentStore::endChanges() {
  if (changeRunDepth_ == 0 || --changeRunDepth_ > 0) return;
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->changesEnded();
}

void AppointmentStore::notifyRemoved(const Appointment& old) {
  // A copy, so that a listener may unregister itself while it is told.
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->appointmentRemoved(old);
}

void AppointmentStore::notifyAdded(const Appointment& now) {
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->appointmentAdded(now);
}

// --- Files -------------------------------------------------------------------

bool AppointmentStore::openData() {
  return data_.open(dataName_, AppointmentRecord::kSize) == kIoOk;
}

bool AppointmentStore::openIndexes() {
  // An index found damaged is rebuilt by the caller, not asked about.
  const auto openOne = [&](IndexFile& index, const char* name) {
    index.setAskOnDamage(false);
    const bool opened = index.open(fileName(name), kStoreKeyLength, true, readOnly_) == kIoOk;
    index.setAskOnDamage(true);
    return opened;
  };
  return openOne(*dateIndex_, kDateIndexName) &&
         openOne(*departmentIndex_, kDepartmentIndexName) && openOne(*areaIndex_, kAreaIndexName);
}

bool AppointmentStore::createIndexes() {
  dateIndex_->setKindTag(indexKindTag(IndexKind::date));
  departmentIndex_->setKindTag(indexKindTag(IndexKind::department));
  areaIndex_->setKindTag(indexKindTag(IndexKind::area));
  return dateIndex_->create(fileName(kDateIndexName), kStoreKeyLength, true) == kIoOk &&
         departmentIndex_->create(fileName(kDepartmentIndexName), kStoreKeyLength, true) ==
             kIoOk &&
         areaIndex_->create(fileName(kAreaIndexName), kStoreKeyLength, true) == kIoOk;
}

bool AppointmentStore::closeIndexes() {
  // Each close is tried even when one before failed, so that as much as
  // possible reaches the disk.
  bool ok = dateIndex_->close() == kIoOk;
  ok = departmentIndex_->close() == kIoOk && ok;
  ok = areaIndex_->close() == kIoOk && ok;
  return ok;
}

void AppointmentStore::removeCrashLeftovers() {
  FileSystem& fs = fileSystem();
  // A character-set switch still to be finished owns its copies.
  if (fs.exists(fileName(kCharacterSetJournalName))) return;
  std::vector<std::string> names;
  if (fs.listFiles(directory_, &names) != kIoOk) return;
  for (const std::string& name : names) {
    // Only the program's own temporary files: "WG" and the six letters and
    // digits that mkstemp puts behind. Under the store's lock no other run
    // of the program is writing one.
    bool ours = name.size() == 8 && name.compare(0, 2, "WG") == 0;
    for (std::size_t i = 2; ours && i < name.size(); ++i) {
      const char c = name[i];
      ours = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    if (ours) fs.remove(directory_ + name);
  }
}

bool AppointmentStore::markIndexesStale() {
  if (readOnly_) return false;
  if (markerSet_) return true;
  const std::string marker = fileName(kIndexMarkerName);
  const IoCode code = retryStep(marker, [&]() -> IoCode {
    std::unique_ptr<File> file;
    IoCode created = fileSystem().create(marker, &file);
    if (created != kIoOk) return created;
    return file->close();
  });
  if (code != kIoOk) return false;
  // The marker must be on disk before the first change it stands for.
  fileSystem().syncDirectory(directory_);
  markerSet_ = true;
  return true;
}

bool AppointmentStore::markFilesConsistent() {
  const char* indexNames[] = {kDateIndexName, kDepartmentIndexName, kAreaIndexName};
  syncFileByName(dataName_);
  for (const char* name : indexNames) syncFileByName(fileName(name));
  const std::int64_t stamp = stampOf(dataName_);
  if (stamp == 0) return false;
  for (const char* name : indexNames) {
    if (fileSystem().setStamp(fileName(name), stamp) != kIoOk) return false;
  }
  if (!markerSet_) return true;
  const std::string marker = fileName(kIndexMarkerName);
  if (fileSystem().remove(marker) != kIoOk && fileSystem().exists(marker)) return false;
  fileSystem().syncDirectory(directory_);
  markerSet_ = false;
  return true;
}

bool AppointmentStore::filesConsistent() {
  const std::int64_t data = stampOf(dataName_);
  if (data == 0) return false;
  if (stampOf(fileName(kDateIndexName)) != data ||
      stampOf(fileName(kDepartmentIndexName)) != data ||
      stampOf(fileName(kAreaIndexName)) != data) {
    return false;
  }
  return !fileSystem().exists(fileName(kIndexMarkerName));
}

bool AppointmentStore::rebuildIndexes() {
  if (!data_.isOpen() || readOnly_) return false;
  ChangeScope change(*this);
  if (!change.ok()) return false;
  if (!markIndexesStale()) return false;
  // Until the last key is in, the indexes vouch for nothing: a rebuild cut
  // short leaves the marker, and the next open rebuilds again.
  indexesTrusted_ = false;
  WaitCursor wait;
  std::vector<KeySource> sources;
  if (!collectKeySources(data_, &sources)) return false;
  // The free list is made to hold every record not in use, so that a
  // wrong count or a broken link in the header (what `check` reports) is
  // repaired here as well.
  {
    std::vector<bool> inUse(static_cast<std::size_t>(std::max(data_.recordCount(), 1)), false);
    for (const KeySource& s : sources) inUse[static_cast<std::size_t>(s.recordNumber)] = true;
    std::vector<std::int32_t> freeNumbers;
    for (std::int32_t n = 1; n < data_.recordCount(); ++n) {
      if (!inUse[static_cast<std::size_t>(n)]) freeNumbers.push_back(n);
    }
    if (data_.repairFreeList(freeNumbers) != kIoOk) return false;
  }
  if (!createIndexes()) return false;
  if (!fillIndex(*dateIndex_, IndexKind::date, sources) ||
      !fillIndex(*areaIndex_, IndexKind::area, sources) ||
      !fillIndex(*departmentIndex_, IndexKind::department, sources)) {
    return false;
  }
  indexesTrusted_ = true;
  return true;
}

// --- Indexes -----------------------------------------------------------------

bool AppointmentStore::useDateIndex() { return dateIndex_->isOpen(); }
bool AppointmentStore::useDepartmentIndex() { return departmentIndex_->isOpen(); }
bool AppointmentStore::useAreaIndex() { return areaIndex_->isOpen(); }

bool AppointmentStore::insertKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  const bool done = dateIndex_->insertKey(number, dateKeyOf(a.record)) == kIoOk &&
                    areaIndex_->insertKey(number, areaKeyOf(a.record)) == kIoOk &&
                    departmentIndex_->insertKey(number, departmentKeyOf(a.record)) == kIoOk;
  // Keys left out: the indexes lag behind LUMO.TER until they are rebuilt.
  if (!done) indexesTrusted_ = false;
  return done;
}

bool AppointmentStore::removeKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  const bool done = departmentIndex_->removeKey(number, departmentKeyOf(a.record)) == kIoOk &&
                    areaIndex_->removeKey(number, areaKeyOf(a.record)) == kIoOk &&
                    dateIndex_->removeKey(number, dateKeyOf(a.record)) == kIoOk;
  if (!done) indexesTrusted_ = false;
  return done;
}

// --- Records -----------------------------------------------------------------

bool AppointmentStore::readAppointment(Appointment* appointment) {
  return ::readAppointment(data_, storedCharacterSet(), appointment) == kIoOk;
}

bool AppointmentStore::addNew(Appointment* appointment) {
  ChangeScope change(*this);
  if (!change.ok() || !markIndexesStale()) return false;
  if (addAppointment(data_, storedCharacterSet(), appointment) != kIoOk) return false;
  // A reused record number never inherits the UID of the appointment that
  // had it before (one deleted behind this program's back).
  uids_.removed(appointment->recordNumber);
  return insertKeys(*appointment);
}

bool AppointmentStore::forEachRecord(const std::function<bool(const Appointment&)>& visit) {
  // Runs of records per file step, not one record per system call: the
  // visit only reads, so nothing read ahead goes stale.
  if (data_.isOpen() && data_.recordSize() != AppointmentRecord::kSize) return false;
  const CharacterSet set = storedCharacterSet();
  const std::int32_t count = data_.recordCount();
  const std::size_t size = AppointmentRecord::kSize;
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(kScanRecordsPerRead * size);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  Appointment a;
  for (std::int32_t first = 1; first < count;) {
    const std::int32_t n = std::min(kScanRecordsPerRead, count - first);
    if (data_.readRecords(first, n, buffer.data()) != kIoOk) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      a.recordNumber = first + i;
      a.record.read(buffer.data() + static_cast<std::size_t>(i) * size);
      if (a.record.status != 0) continue;
      if (set == CharacterSet::ascii && a.record.textLength > 0)
        oemToAnsiInPlace(a.record.text, static_cast<std::size_t>(a.record.usableTextLength()));
      if (!visit(a)) return true;
    }
    first += n;
  }
  return true;
}

// --- Storing -----------------------------------------------------------------

void AppointmentStore::writeBackup() {
  // One attempt per run: a later copy would hold a state after the first
  // change, and "No" at the end would then quietly keep that change.
  if (backupTried_) return;
  backupTried_ = true;
  if (!runBackup_) return;
  backupWritten_ = backup_.begin(data_);
  uids_.takeSnapshot();
}

void AppointmentStore::settleBackupBeforeRewrite() {
  if (!backup_.holdsImages() || backup_.settle(data_)) return;
  backup_.abandon(data_);
  backupWritten_ = false;
}

bool AppointmentStore::resolveClash(Appointment& a, bool* goOn) {
  *goOn = true;
  if (a.deleteMark || a.record.startTime == -1) return true;
  return settleClash(*this, questions_, a, goOn);
}

bool AppointmentStore::storeAppointment(Appointment& a) {
  if (readOnly_) return false;
  // The check reads the area's appointments; the change is made whole
  // before a reader may look again.
  ChangeScope change(*this);
  if (!change.ok()) return false;
  bool goOn = true;
  if (!resolveClash(a, &goOn) || !goOn) return false;

  writeBackup();
  if (!markIndexesStale()) return false;

  if (a.recordNumber != 0) {
    Appointment old;
    old.recordNumber = a.recordNumber;
    if (!readAppointment(&old)) return false;
    if (old.record.status == 0) {
      Appointment copy = a;
      notifyRemoved(old);
      if (!removeKeys(old)) return false;
      if (a.deleteMark) {
        // The UID goes first: a crash between the two steps then costs the
        // appointment its UID, never gives it to the next user of the number.
        uids_.removed(a.recordNumber);
        if (data_.freeRecord(a.recordNumber) != kIoOk) return false;
        dirty_ = true;
        return true;
      }
      copy.deleteMark = 0;
      copy.record.status = 0;
      if (!insertKeys(copy)) return false;
      if (writeAppointment(data_, storedCharacterSet(), copy) != kIoOk) return false;
      uids_.changed(old, copy);
      notifyAdded(copy);
      dirty_ = true;
      return true;
    }
    // The record was deleted meanwhile (a copy a window still held). A
    // delete has nothing left to do; a change would overwrite a record on
    // the free list and later lose whatever reuses it, so it is stored as a
    // new appointment instead.
    if (a.deleteMark) return true;
    a.recordNumber = 0;
  }
  if (a.deleteMark) return true;  // never stored: nothing to delete
  a.record.status = 0;
  if (!addNew(&a)) return false;
  notifyAdded(a);
  dirty_ = true;
  return true;
}

// --- Range queries -----------------------------------------------------------

bool AppointmentStore::keyMatchesRecord(int kind, const IndexEntry& entry,
                                        const Appointment& a) const {
  // Field by field from the key's bytes: this runs for every item a query
  // lists, and building the record's key each time would cost more.
  const AppointmentRecord& r = a.record;
  const std::uint8_t* k = entry.key.bytes;
  if (r.status != 0 || entry.key.length != kStoreKeyLength) return false;
  switch (static_cast<IndexKind>(kind)) {
    case IndexKind::date:
      return longFromKeyPart(k) == r.date && shortFromKeyPart(k + 4) == r.startTime &&
             shortFromKeyPart(k + 6) == r.department && shortFromKeyPart(k + 8) == r.area;
    case IndexKind::department:
      return shortFromKeyPart(k) == r.department && longFromKeyPart(k + 2) == r.date &&
             shortFromKeyPart(k + 6) == r.startTime && shortFromKeyPart(k + 8) == r.area;
    case IndexKind::area:
      return shortFromKeyPart(k) == r.area && longFromKeyPart(k + 2) == r.date &&
             shortFromKeyPart(k + 6) == r.startTime && shortFromKeyPart(k + 8) == r.department;
  }
  return false;
}

AppointmentStore::RangeOutcome AppointmentStore::listRange(IndexFile& index, int kind,
                                                           const IndexKey& low,
                                                           const IndexKey& high,
                                                           AppointmentList& list,
                                                           std::vector<std::int32_t>* added) {
  WaitCursor wait;
  const CharacterSet set = storedCharacterSet();
  // Damage is repaired here, not asked about.
  struct AskAgain {
    IndexFile& index;
    ~AskAgain() { index.setAskOnDamage(true); }
  } askAgain{index};
  index.setAskOnDamage(false);
  IndexEntry entry;
  const auto failure = [&]() {
    return index.status().ioError == kIoDamagedFile ? RangeOutcome::damaged : RangeOutcome::failed;
  };
  if (index.seekFirstNotBelow(low, &entry) != kIoOk) return failure();
  Appointment a;
  while (index.keyFound() && compareKeys(entry.key, high) <= 0) {
    if (entry.reference < 1 || entry.reference >= data_.recordCount()) {
      if (indexesTrusted_) return RangeOutcome::damaged;
    } else {
      a.recordNumber = entry.reference;
      if (::readAppointment(data_, set, &a) != kIoOk) return RangeOutcome::failed;
      if (keyMatchesRecord(kind, entry, a)) {
        if (!list.insert(a)) return RangeOutcome::failed;
        if (added) added->push_back(a.recordNumber);
      } else if (indexesTrusted_) {
        // Indexes that hold every key point only at records that carry
        // them; anything else is an index of another store or a page
        // gone bad.
        return RangeOutcome::damaged;
      }
      // Otherwise the index lags behind after a change cut short; such a
      // key is no appointment.
    }
    if (index.stepForward(&entry) != kIoOk) return failure();
  }
  return RangeOutcome::ok;
}

bool AppointmentStore::queryRange(IndexFile& index, int kind, const IndexKey& low,
                                  const IndexKey& high, AppointmentList& list) {
  if (scanOnly_) return scanRange(kind, low, high, list);
  const bool hadEntries = !list.empty();
  std::vector<std::int32_t> added;
  const auto takeBack = [&] {
    if (!hadEntries) {
      list.clear();
      return;
    }
    for (std::int32_t number : added) {
      const int at = list.indexOfRecord(number);
      if (at >= 0) list.removeAt(at);
    }
    added.clear();
  };
  RangeOutcome outcome = listRange(index, kind, low, high, list, hadEntries ? &added : nullptr);
  if (outcome != RangeOutcome::damaged) return outcome == RangeOutcome::ok;
  takeBack();
  if (repairDamagedIndexes()) {
    outcome = listRange(index, kind, low, high, list, hadEntries ? &added : nullptr);
    if (outcome != RangeOutcome::damaged) return outcome == RangeOutcome::ok;
    takeBack();
  }
  return scanRange(kind, low, high, list);
}

bool AppointmentStore::scanRange(int kind, const IndexKey& low, const IndexKey& high,
                                 AppointmentList& list) {
  WaitCursor wait;
  return forEachRecord([&](const Appointment& a) {
    IndexKey key;
    switch (static_cast<IndexKind>(kind)) {
      case IndexKind::date: key = dateKeyOf(a.record); break;
      case IndexKind::department: key = departmentKeyOf(a.record); break;
      case IndexKind::area: key = areaKeyOf(a.record); break;
    }
    if (compareKeys(key, low) < 0 || compareKeys(key, high) > 0) return true;
    return list.insert(a);
  });
}

bool AppointmentStore::repairDamagedIndexes() {
  if (damageRepaired_) return false;
  damageRepaired_ = true;
  indexesTrusted_ = false;
  const bool rebuilt = !data_.isReadOnly() && rebuildIndexes();
  prompts().messageBox(
      utf8ToAnsi(rebuilt ? "Die Indexdateien passten nicht zu LUMO.TER und wurden aus LUMO.TER "
                           "neu aufgebaut."
                         : "Die Indexdateien passen nicht zu LUMO.TER; die Termine werden "
                           "direkt aus LUMO.TER gelesen."),
      stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
  return rebuilt;
}

bool AppointmentStore::indexLooksSound(IndexFile& index, int kind) {
  const bool noRecords = data_.usedCount() <= 0;
  if (index.currentRoot() == 0 || noRecords) return (index.currentRoot() == 0) == noRecords;
  // One key per record in use; a file that keeps no count (written by the
  // DOS edition) is judged by its first key alone.
  if (index.keyCount() >= 0 && index.keyCount() != data_.usedCount()) return false;
  // A file that names its kind is the right one or swapped; one that does
  // not (written by the DOS edition) is judged by its first key.
  if (index.kindTag() != 0 && index.keyCount() >= 0) {
    return index.kindTag() == indexKindTag(static_cast<IndexKind>(kind));
  }
  index.setAskOnDamage(false);
  // The first key: a file swapped with another index or taken from another
  // store points at a record that does not carry it. (The last key would
  // cost as many page reads again and find little more: the key count and
  // the checks during queries see the rest.)
  IndexEntry entry;
  index.clearPosition();
  bool sound = index.stepForward(&entry) == kIoOk && index.keyFound() && entry.reference >= 1 &&
               entry.reference < data_.recordCount();
  if (sound) {
    Appointment a;
    a.recordNumber = entry.reference;
    sound = ::readAppointment(data_, storedCharacterSet(), &a) == kIoOk &&
            keyMatchesRecord(kind, entry, a);
  }
  index.clearPosition();
  index.setAskOnDamage(true);
  return sound;
}

bool AppointmentStore::indexesLookSound() {
  return indexLooksSound(*dateIndex_, static_cast<int>(IndexKind::date)) &&
         indexLooksSound(*departmentIndex_, static_cast<int>(IndexKind::department)) &&
         indexLooksSound(*areaIndex_, static_cast<int>(IndexKind::area));
}

bool AppointmentStore::listByDepartment(AppointmentList& list, std::int16_t department,
                                        std::int32_t firstDay, std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  list.departmentFrom = list.departmentTo = department;
  if (!scanOnly_ && !useDepartmentIndex()) return false;
  if (!queryRange(*departmentIndex_, static_cast<int>(IndexKind::department),
                  shortFirstRangeKey(department, firstDay, 0x00),
                  shortFirstRangeKey(department, lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListOneDepartment;
  return true;
}

bool AppointmentStore::listByArea(AppointmentList& list, std::int16_t area,
                                  std::int32_t firstDay, std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  list.areaFrom = list.areaTo = area;
  if (!scanOnly_ && !useAreaIndex()) return false;
  if (!queryRange(*areaIndex_, static_cast<int>(IndexKind::area),
                  shortFirstRangeKey(area, firstDay, 0x00), shortFirstRangeKey(area, lastDay, 0xFF),
                  list)) {
    return false;
  }
  list.listKind = kListOneArea;
  return true;
}

bool AppointmentStore::listByDate(AppointmentList& list, std::int32_t firstDay,
                                  std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  if (!scanOnly_ && !useDateIndex()) return false;
  if (!queryRange(*dateIndex_, static_cast<int>(IndexKind::date), dateRangeKey(firstDay, 0x00),
                  dateRangeKey(lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListAll;
  return true;
}

bool AppointmentStore::nextListedDay(std::int16_t department, std::int16_t area,
                                     std::int32_t fromDay, std::int32_t* day) {
  *day = -1;
  if (scanOnly_) return false;
  const bool byDate = department < 0 && area < 0;
  const bool byDepartment = !byDate && department >= 0;
  if (byDate ? !useDateIndex() : byDepartment ? !useDepartmentIndex() : !useAreaIndex()) {
    return false;
  }
  IndexFile& index = byDate ? *dateIndex_ : byDepartment ? *departmentIndex_ : *areaIndex_;
  const std::int16_t id = byDepartment ? department : area;
  const IndexKey low =
      byDate ? dateRangeKey(fromDay, 0x00) : shortFirstRangeKey(id, fromDay, 0x00);
  IndexEntry entry;
  if (index.seekFirstNotBelow(low, &entry) != kIoOk) return false;
  if (!index.keyFound()) return true;
  if (byDate) {
    *day = longFromKeyPart(entry.key.bytes);
  } else if (shortFromKeyPart(entry.key.bytes) == id) {
    *day = longFromKeyPart(entry.key.bytes + 2);
  }
  return true;
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextMatch& matches) {
  list.ignoreCase = ignoreCase;
  list.textFilter = filter;
  list.hasTextFilter = true;
  WaitCursor wait;
  // Hits come in record order, which is scattered against the list order;
  // inserting them one by one would shift the list on nearly every hit. They
  // are gathered, sorted stably (equal keys keep record order, as inserting
  // would) and then inserted, which mostly appends.
  std::vector<Appointment> hits;
  const auto settle = [&](bool ok) {
    std::stable_sort(hits.begin(), hits.end(), appointmentListBefore);
    // Into an empty list the hits move whole: a search that finds most of
    // a large store does not hold them twice.
    if (!list.takeSorted(std::move(hits))) return false;
    return ok;
  };
  bool outOfMemory = false;
  const bool read = forEachRecord([&](const Appointment& a) {
    const std::string_view text(a.record.text,
                                static_cast<std::size_t>(a.record.usableTextLength()));
    if (!matches(text)) return true;
    try {
      hits.push_back(a);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      return false;
    }
    return true;
  });
  if (outOfMemory) {
    // What was gathered still goes into the list; a failed insert there
    // has already given the message.
    if (settle(true)) showOutOfMemory();
    return false;
  }
  return settle(read);
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextCopyMatch& matches) {
  return listByText(list, filter, ignoreCase,
                    TextMatch([&matches](std::string_view text) { return matches(std::string(text)); }));
}

// --- End of the run ----------------------------------------------------------

bool AppointmentStore::closeStore(bool ask) {
  if (readOnly_) {
    data_.abandon();
    closeIndexes();
    return true;
  }
  if (!data_.isOpen()) return true;
  bool undo = false;
  if (ask && dirty_) {
    // Asked before anything is closed, so that Cancel leaves the store as
    // it was.
    const MessageResult answer = prompts().messageBox(
        utf8ToAnsi("Änderungen in der Termindatei speichern?"), stringText(kCaptionAttention),
        MessageIcon::question, MessageButtons::yesNoCancel);
    if (answer == MessageResult::cancel) return false;
    undo = answer == MessageResult::no;
  }
  if (undo && !backupWritten_) {
    prompts().messageBox(
        utf8ToAnsi("Die Änderungen können nicht rückgängig gemacht werden, weil keine "
                   "Sicherungskopie der Termindatei angelegt werden konnte. Sie bleiben "
                   "erhalten."),
        stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
    undo = false;
  }

  ChangeScope change(*this);
  bool closed = data_.close() == kIoOk;
  closed = closeIndexes() && closed;
  if (undo) {
    WaitCursor wait;
    if (!backup_.restore(data_)) {
      prompts().messageBox(
          utf8ToAnsi(backup_.undoPending()
                         ? "Die Termindatei konnte nicht ganz zurückgeholt werden; das wird "
                           "beim nächsten Start nachgeholt."
                         : "Die Termindatei konnte nicht zurückgeholt werden; die Änderungen "
                           "bleiben erhalten."),
          stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
    } else if (openData()) {
      uids_.restoreSnapshot();
      closed = rebuildIndexes();
      closed = data_.close() == kIoOk && closed;
      closed = closeIndexes() && closed;
    } else {
      closed = false;
    }
  }
  // The changes stay: LUMO.TE~ becomes the full copy from before the run.
  if (!undo && backupWritten_) backup_.settle(data_);
  // Only files closed without a fault, whose indexes hold every key, are
  // vouched for; otherwise the marker stays and the next start rebuilds the
  // indexes.
  if (closed && indexesTrusted_) markFilesConsistent();
  if (data_.isOpen()) data_.abandon();
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
  return true;
}

bool AppointmentStore::releaseDataFile() {
  if (!markIndexesStale()) return false;
  settleBackupBeforeRewrite();
  return data_.close() == kIoOk;
}

void AppointmentStore::acceptChanges() {
  // LUMO.TE~ now holds the run up to here; the next change starts anew.
  if (backupWritten_ && !backup_.settle(data_)) backup_.abandon(data_);
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
}
