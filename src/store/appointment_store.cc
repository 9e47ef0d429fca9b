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
#include "resources/string_table.h"
#include "scheduling/free_slots.h"
#include "scheduling/occupancy.h"
#include "settings/character_set.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"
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
      dateIndex_(std::make_unique<IndexFile>(cache_)),
      departmentIndex_(std::make_unique<IndexFile>(cache_)),
      areaIndex_(std::make_unique<IndexFile>(cache_)),
      uids_(directory) {}

std::unique_ptr<AppointmentStore> AppointmentStore::open(const std::string& directory) {
  std::unique_ptr<AppointmentStore> store(new AppointmentStore(directory));
  FileSystem& fs = fileSystem();
  const std::string lockName = store->fileName(kStoreLockName);
  const IoCode locked = fs.lockExclusive(lockName, &store->lock_);
  if (locked == kIoAccessDenied) {
    prompts().messageBox("Die Termindatei wird gerade von einem anderen Programm benutzt!",
                         stringText(40), MessageIcon::stop, MessageButtons::ok);
    return nullptr;
  }
  // A directory where no lock file can be made (read-only) is used without
  // the guard, as the program's own single-instance lock does.
  if (store->cache_.setup() != kIoOk) return nullptr;
  store->markerSet_ = fs.exists(store->fileName(kIndexMarkerName));

  if (fs.exists(store->dataName_)) {
    if (!store->openData()) return nullptr;
    if (store->filesConsistent() && store->openIndexes()) return store;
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
  return store;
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
  return dateIndex_->open(fileName(kDateIndexName), kStoreKeyLength, true) == kIoOk &&
         departmentIndex_->open(fileName(kDepartmentIndexName), kStoreKeyLength, true) == kIoOk &&
         areaIndex_->open(fileName(kAreaIndexName), kStoreKeyLength, true) == kIoOk;
}

bool AppointmentStore::createIndexes() {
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

bool AppointmentStore::markIndexesStale() {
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
  if (!data_.isOpen()) return false;
  if (!markIndexesStale()) return false;
  WaitCursor wait;
  std::vector<KeySource> sources;
  if (!collectKeySources(data_, &sources)) return false;
  if (!createIndexes()) return false;
  return fillIndex(*dateIndex_, IndexKind::date, &sources) &&
         fillIndex(*areaIndex_, IndexKind::area, &sources) &&
         fillIndex(*departmentIndex_, IndexKind::department, &sources);
}

// --- Indexes -----------------------------------------------------------------

bool AppointmentStore::useDateIndex() { return dateIndex_->isOpen(); }
bool AppointmentStore::useDepartmentIndex() { return departmentIndex_->isOpen(); }
bool AppointmentStore::useAreaIndex() { return areaIndex_->isOpen(); }

bool AppointmentStore::insertKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  return dateIndex_->insertKey(number, dateKeyOf(a.record)) == kIoOk &&
         areaIndex_->insertKey(number, areaKeyOf(a.record)) == kIoOk &&
         departmentIndex_->insertKey(number, departmentKeyOf(a.record)) == kIoOk;
}

bool AppointmentStore::removeKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  return departmentIndex_->removeKey(number, departmentKeyOf(a.record)) == kIoOk &&
         areaIndex_->removeKey(number, areaKeyOf(a.record)) == kIoOk &&
         dateIndex_->removeKey(number, dateKeyOf(a.record)) == kIoOk;
}

// --- Records -----------------------------------------------------------------

bool AppointmentStore::readAppointment(Appointment* appointment) {
  return ::readAppointment(data_, storedCharacterSet(), appointment) == kIoOk;
}

bool AppointmentStore::addNew(Appointment* appointment) {
  if (!markIndexesStale()) return false;
  if (addAppointment(data_, storedCharacterSet(), appointment) != kIoOk) return false;
  // A reused record number never inherits the UID of the appointment that
  // had it before (one deleted behind this program's back).
  uids_.removed(appointment->recordNumber);
  return insertKeys(*appointment);
}

bool AppointmentStore::forEachRecord(const std::function<bool(const Appointment&)>& visit) {
  const CharacterSet set = storedCharacterSet();
  const std::int32_t count = data_.recordCount();
  Appointment a;
  for (std::int32_t n = 1; n < count; ++n) {
    a.recordNumber = n;
    if (::readAppointment(data_, set, &a) != kIoOk) return false;
    if (a.record.status != 0) continue;
    if (!visit(a)) break;
  }
  return true;
}

// --- Storing -----------------------------------------------------------------

void AppointmentStore::writeBackup() {
  // One attempt per run: a later copy would hold a state after the first
  // change, and "No" at the end would then quietly keep that change.
  if (backupTried_) return;
  backupTried_ = true;
  backupWritten_ = backupByCopy(dataName_, kBackupExtension);
  uids_.takeSnapshot();
}

bool AppointmentStore::resolveClash(Appointment& a, bool* goOn) {
  *goOn = true;
  if (a.deleteMark || a.record.startTime == -1) return true;
  const OccupancyResult check = checkOccupancy(*this, a);
  switch (check.occupancy) {
    case Occupancy::free: return true;
    case Occupancy::failed: return false;
    case Occupancy::shorter:
    case Occupancy::occupied: break;
  }
  const std::int16_t longest =
      check.occupancy == Occupancy::shorter ? check.longestDuration : std::int16_t{0};
  *goOn = questions_ && adjustAppointment(*this, *questions_, a, longest);
  return true;
}

bool AppointmentStore::storeAppointment(Appointment& a) {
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

bool AppointmentStore::listRange(IndexFile& index, const IndexKey& low, const IndexKey& high,
                                 AppointmentList& list) {
  WaitCursor wait;
  const CharacterSet set = storedCharacterSet();
  IndexEntry entry;
  if (index.seekFirstNotBelow(low, &entry) != kIoOk) return false;
  Appointment a;
  while (index.keyFound() && compareKeys(entry.key, high) <= 0) {
    a.recordNumber = entry.reference;
    if (::readAppointment(data_, set, &a) != kIoOk) return false;
    // A key whose record is gone belongs to an index that lags behind;
    // such a record is no appointment.
    if (a.record.status == 0 && !list.insert(a)) return false;
    if (index.stepForward(&entry) != kIoOk) return false;
  }
  return true;
}

bool AppointmentStore::listByDepartment(AppointmentList& list, std::int16_t department,
                                        std::int32_t firstDay, std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  list.departmentFrom = list.departmentTo = department;
  if (!useDepartmentIndex()) return false;
  if (!listRange(*departmentIndex_, shortFirstRangeKey(department, firstDay, 0x00),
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
  if (!useAreaIndex()) return false;
  if (!listRange(*areaIndex_, shortFirstRangeKey(area, firstDay, 0x00),
                 shortFirstRangeKey(area, lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListOneArea;
  return true;
}

bool AppointmentStore::listByDate(AppointmentList& list, std::int32_t firstDay,
                                  std::int32_t lastDay) {
  list.firstDay = firstDay;
  list.lastDay = lastDay;
  if (!useDateIndex()) return false;
  if (!listRange(*dateIndex_, dateRangeKey(firstDay, 0x00), dateRangeKey(lastDay, 0xFF), list)) {
    return false;
  }
  list.listKind = kListAll;
  return true;
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextMatch& matches) {
  list.ignoreCase = ignoreCase;
  list.textFilter = filter;
  list.hasTextFilter = true;
  WaitCursor wait;
  // The scan reads runs of records, not one record per file step: it visits
  // every record in order and only reads, so nothing it holds goes stale.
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
  // Hits come in record order, which is scattered against the list order;
  // inserting them one by one would shift the list on nearly every hit. They
  // are gathered, sorted stably (equal keys keep record order, as inserting
  // would) and then inserted, which mostly appends.
  std::vector<Appointment> hits;
  const auto settle = [&](bool ok) {
    std::stable_sort(hits.begin(), hits.end(), appointmentListBefore);
    for (const Appointment& hit : hits) {
      if (!list.insert(hit)) return false;
    }
    return ok;
  };
  Appointment a;
  for (std::int32_t first = 1; first < count;) {
    const std::int32_t n = std::min(kScanRecordsPerRead, count - first);
    if (data_.readRecords(first, n, buffer.data()) != kIoOk) return settle(false);
    for (std::int32_t i = 0; i < n; ++i) {
      a.recordNumber = first + i;
      a.record.read(buffer.data() + static_cast<std::size_t>(i) * size);
      if (a.record.status != 0) continue;
      if (set == CharacterSet::ascii && a.record.textLength > 0) {
        oemToAnsiInPlace(a.record.text, static_cast<std::size_t>(a.record.usableTextLength()));
      }
      const std::string_view text(a.record.text,
                                  static_cast<std::size_t>(a.record.usableTextLength()));
      if (!matches(text)) continue;
      try {
        hits.push_back(a);
      } catch (const std::bad_alloc&) {
        // What was gathered still goes into the list; a failed insert there
        // has already given the message.
        if (settle(true)) showOutOfMemory();
        return false;
      }
    }
    first += n;
  }
  return settle(true);
}

bool AppointmentStore::listByText(AppointmentList& list, const std::string& filter,
                                  bool ignoreCase, const TextCopyMatch& matches) {
  return listByText(list, filter, ignoreCase,
                    TextMatch([&matches](std::string_view text) { return matches(std::string(text)); }));
}

// --- End of the run ----------------------------------------------------------

bool AppointmentStore::restoreBackup() {
  const std::string backup = backupFileName(dataName_, kBackupExtension);
  // The copy is made beside LUMO.TER and renamed over it, so that a failure
  // or a crash on the way leaves LUMO.TER whole, old or new.
  std::string temporary;
  if (fileSystem().makeTempFile(directory_, "WG", &temporary) != kIoOk) return false;
  if (!copyFileChecked(backup, temporary)) {
    fileSystem().remove(temporary);
    return false;
  }
  syncFileByName(temporary);
  if (retryStep(dataName_, [&] { return fileSystem().rename(temporary, dataName_); }) != kIoOk) {
    fileSystem().remove(temporary);
    return false;
  }
  fileSystem().syncDirectory(directory_);
  return true;
}

bool AppointmentStore::closeStore(bool ask) {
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

  bool closed = data_.close() == kIoOk;
  closed = closeIndexes() && closed;
  if (undo) {
    WaitCursor wait;
    if (!restoreBackup()) {
      prompts().messageBox(
          utf8ToAnsi("Die Termindatei konnte nicht zurückgeholt werden; die Änderungen "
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
  // Only files closed without a fault are vouched for; otherwise the marker
  // stays and the next start rebuilds the indexes.
  if (closed) markFilesConsistent();
  if (data_.isOpen()) data_.abandon();
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
  return true;
}

void AppointmentStore::acceptChanges() {
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
}
