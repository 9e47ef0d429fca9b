// The appointment store's opening: the writer with its lock and the
// consistency check of the files, the reader beside a writer, and the
// brackets that let readers in between the changes. The rest of the class
// lives in store_changes.cc, store_queries.cc, store_consistency.cc and
// store_run_end.cc.
#include "store/appointment_store.h"

#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "store/store_key_check.h"

AppointmentStore::AppointmentStore(const std::string& directory)
    : directory_(directory),
      dataName_(directory + kDataFileName),
      data_(RecordFileKind::data),
      backup_(directory, dataName_),
      dateIndex_(std::make_unique<IndexFile>(cache_)),
      departmentIndex_(std::make_unique<IndexFile>(cache_)),
      areaIndex_(std::make_unique<IndexFile>(cache_)),
      uids_(directory) {
  // A step that leaves a page checks it for keys lost to an item count
  // gone bad (index_file.h): the one check that no walk of a part of an
  // index could make otherwise.
  const auto test = [this](IndexKind kind) {
    return [this, kind](const IndexEntry& entry) { return recordHoldsKey(kind, entry); };
  };
  dateIndex_->setStoredKeyTest(test(IndexKind::date));
  departmentIndex_->setStoredKeyTest(test(IndexKind::department));
  areaIndex_->setStoredKeyTest(test(IndexKind::area));
}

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
