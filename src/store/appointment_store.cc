// The appointment store: opening with the consistency check, the index
// keys of each appointment, the single entry for changes with its
// notifications and backup, the range queries, and the end of the run.
#include "store/appointment_store.h"

#include <algorithm>
#include <new>
#include <vector>

#include "calendar/calendar.h"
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
#include "store/store_key_check.h"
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
  // Every file the store makes from here on (the lock file first) takes the
  // mode and group of LUMO.TER from its first byte.
  fs.setModelFile(store->dataName_);
  std::string holder;
  const IoCode locked = StoreLock::acquire(directory, StoreAccess::write, &store->lock_, &holder);
  if (locked == kIoAccessDenied) {
    prompts().messageBox("Die Termindatei wird gerade von einem anderen Programm benutzt! (" +
                             holder + ")",
                         stringText(40), MessageIcon::stop, MessageButtons::ok);
    *failure = StoreOpenFailure::busy;
    return nullptr;
  }
  if (locked == kIoWriteProtected) {
    prompts().messageBox(utf8ToAnsi("In das Verzeichnis " + directory +
                                    " kann nicht geschrieben werden (nur Lesezugriff)."),
                         stringText(40), MessageIcon::stop, MessageButtons::ok);
    *failure = StoreOpenFailure::readOnlyFolder;
    return nullptr;
  }
  // A directory where no lock file can be made for another reason is used
  // without the guard, as the program's own single-instance lock does.
  if (store->lock_) store->uids_.setHeldForTheRun(true);
  if (store->cache_.setup() != kIoOk) return nullptr;
  store->removeCrashLeftovers();
  if (fs.exists(store->fileName(kDemoMarkerName))) fs.remove(store->fileName(kDemoMarkerName));
  const bool undone = RunBackup::recover(directory, store->dataName_);
  store->markerSet_ = fs.exists(store->fileName(kIndexMarkerName));
  // An undo finished here leaves keys of the run's changes in the indexes.
  if (undone && !store->markIndexesStale()) return nullptr;

  if (fs.exists(store->dataName_) && !dataFileHoldsNoHeader(directory)) {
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
  store->uids_.keepInMemoryOnly();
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
  if (!fs.exists(store->dataName_) || dataFileHoldsNoHeader(directory)) {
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
  // An idle program that is killed leaves nothing for `check` to report:
  // the files agree as they lie until the first change sets the marker.
  if (indexesTrusted_ && data_.writeHeaderNow() == kIoOk) markFilesConsistent();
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
  // The folder, and the folders a file of the store links into: rewrites
  // make their temporary files beside a link's target.
  std::vector<std::string> folders{directory_};
  for (const char* name : {kDataFileName, kDateIndexName, kDepartmentIndexName, kAreaIndexName,
                           kUidFileName, kDepartmentFileName, kAreaFileName}) {
    const std::string target = fs.resolvedPath(fileName(name));
    const std::string folder = directoryOf(target);
    if (target == fileName(name) || folder.empty()) continue;
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    // A folder that is itself a store in use belongs to its writer.
    if (StoreLock::writerAlive(folder)) continue;
    folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    std::vector<std::string> names;
    if (fs.listFiles(folder, &names) != kIoOk) continue;
    // Only names the program itself gives its temporary files (see
    // isOwnTemporaryName): a user's file is never taken for one. Under the
    // store's lock no other run of the program is writing one here.
    for (const std::string& name : names) {
      if (isOwnTemporaryName(name)) fs.remove(folder + name);
    }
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

bool AppointmentStore::putBack(const Appointment& original, bool wasDeleted) {
  if (readOnly_) return false;
  ChangeScope change(*this);
  if (!change.ok() || !markIndexesStale()) return false;
  Appointment back = original;
  back.deleteMark = 0;
  back.record.status = 0;
  if (wasDeleted) {
    back.recordNumber = 0;
    if (!addNew(&back)) return false;
  } else {
    Appointment now;
    now.recordNumber = original.recordNumber;
    if (!readAppointment(&now) || now.record.status != 0) return false;
    notifyRemoved(now);
    if (!removeKeys(now) || !insertKeys(back)) return false;
    if (writeAppointment(data_, storedCharacterSet(), back) != kIoOk) return false;
    uids_.changed(now, back);
  }
  notifyAdded(back);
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

namespace {

bool entryBefore(const IndexEntry& a, const IndexEntry& b) {
  const int order = compareKeys(a.key, b.key);
  return order < 0 || (order == 0 && a.reference < b.reference);
}

}  // namespace

IoCode AppointmentStore::seekChecked(IndexFile& index, int kind, const IndexKey& low,
                                     IndexEntry* found, bool* misplaced, bool* atStart) {
  *misplaced = false;
  if (atStart) *atStart = false;
  if (IoCode code = index.seekFirstNotBelow(low, found)) return code;
  const bool hit = index.keyFound();
  // The item before the one found must lie below `low`: a separator key
  // gone bad sends the search into the wrong page, past keys it should
  // have found, and nothing else would tell.
  IndexEntry before;
  if (IoCode code = index.stepBack(&before)) return code;
  if (atStart) *atStart = !index.keyFound();
  if (index.keyFound() && compareKeys(before.key, low) >= 0) *misplaced = true;
  if (hit && index.keyFound() && !entryBefore(before, *found)) *misplaced = true;
  // The item before is itself a real key (a separator gone bad to a lower
  // value would pass the order check).
  if (index.keyFound() && !*misplaced && indexesTrusted_) {
    Appointment a;
    a.recordNumber = before.reference;
    if (before.reference < 1 || before.reference >= data_.recordCount()) {
      *misplaced = true;
    } else if (::readAppointment(data_, storedCharacterSet(), &a) != kIoOk) {
      return data_.status().ioError;
    } else if (!keyMatchesRecord(kind, before, a)) {
      *misplaced = true;
    }
  }
  if (IoCode code = index.seekFirstNotBelow(low, found)) return code;
  if (index.keyFound() != hit) *misplaced = true;
  return kIoOk;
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
  bool misplaced = false;
  bool atStart = false;
  if (seekChecked(index, kind, low, &entry, &misplaced, &atStart) != kIoOk) return failure();
  if (misplaced) return RangeOutcome::damaged;
  std::int64_t walked = 0;
  Appointment a;
  IndexEntry previous;
  bool first = true;
  while (index.keyFound() && compareKeys(entry.key, high) <= 0) {
    // Items ascend by (key, reference); one that does not is a page gone
    // bad, and the walk may have skipped keys.
    if (!first && !entryBefore(previous, entry)) return RangeOutcome::damaged;
    first = false;
    previous = entry;
    ++walked;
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
  // A walk over the whole index must have met every key: a page whose
  // item count went bad loses keys without any other sign.
  if (!index.keyFound() && atStart && indexesTrusted_ && index.keyCount() >= 0 &&
      walked != index.keyCount()) {
    return RangeOutcome::damaged;
  }
  // The key that ends the range must be a real one: a key gone bad into a
  // large value would otherwise end the walk early without a sign.
  if (index.keyFound() && indexesTrusted_) {
    if (!first && !entryBefore(previous, entry)) return RangeOutcome::damaged;
    if (entry.reference < 1 || entry.reference >= data_.recordCount()) {
      return RangeOutcome::damaged;
    }
    a.recordNumber = entry.reference;
    if (::readAppointment(data_, set, &a) != kIoOk) return RangeOutcome::failed;
    if (!keyMatchesRecord(kind, entry, a)) return RangeOutcome::damaged;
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
    // A record in use whose day the calendar does not have holds no
    // appointment the program made (a block of zeros, a record gone bad):
    // it is named to the caller, never quietly left out.
    if (a.record.date < kFirstDayNumber || a.record.date > kLastDayNumber) {
      if (std::find(unreadable_.begin(), unreadable_.end(), a.recordNumber) == unreadable_.end())
        unreadable_.push_back(a.recordNumber);
      return true;
    }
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

bool AppointmentStore::reportIndexesShort() {
  if (scanOnly_) return false;
  return repairDamagedIndexes();
}

bool AppointmentStore::repairDamagedIndexes() {
  if (damageRepaired_) return false;
  damageRepaired_ = true;
  indexesTrusted_ = false;
  ++indexRepairs_;
  const bool rebuilt = !data_.isReadOnly() && rebuildIndexes();
  // A reader cannot rebuild: from now on every query reads LUMO.TER, so
  // that no later answer comes from the damaged pages.
  if (!rebuilt && readOnly_) scanOnly_ = true;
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
  bool misplaced = false;
  index.setAskOnDamage(false);
  const int kind = static_cast<int>(byDate         ? IndexKind::date
                                    : byDepartment ? IndexKind::department
                                                   : IndexKind::area);
  const IoCode code = seekChecked(index, kind, low, &entry, &misplaced, nullptr);
  index.setAskOnDamage(true);
  if (code == kIoOk && !misplaced && index.keyFound() && indexesTrusted_) {
    // The day comes from this key: it must be the key of its record.
    Appointment a;
    a.recordNumber = entry.reference;
    misplaced = entry.reference < 1 || entry.reference >= data_.recordCount() ||
                (readAppointment(&a) && !keyMatchesRecord(kind, entry, a));
  }
  if (misplaced || code == kIoDamagedFile) {
    // The walk cannot go on by this index: the caller lists the rest with
    // the list queries, which read LUMO.TER (or the rebuilt indexes).
    repairDamagedIndexes();
    return false;
  }
  if (code != kIoOk) return false;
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
    // As in scanRange: a record without a day of the calendar is named to
    // the caller, not listed.
    if (a.record.date < kFirstDayNumber || a.record.date > kLastDayNumber) {
      if (std::find(unreadable_.begin(), unreadable_.end(), a.recordNumber) == unreadable_.end())
        unreadable_.push_back(a.recordNumber);
      return true;
    }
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
