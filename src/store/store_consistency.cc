// The store's consistency across runs and crashes: the index files opened
// or created beside LUMO.TER, the leftovers of a cut-short run removed, the
// marker and the stamps that say whether the files agree, the rebuild of
// the indexes, and the checks and repair of indexes found damaged.
#include <algorithm>
#include <vector>

#include "common/character_set.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/file_sync.h"
#include "store/index_rebuild.h"

namespace {

constexpr int kCaptionAttention = 40;  // "Achtung!"

std::int64_t stampOf(const std::string& path) {
  std::int64_t stamp = 0;
  if (fileSystem().stamp(path, &stamp) != kIoOk) return 0;
  return stamp;
}

}  // namespace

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

// --- Damaged indexes ---------------------------------------------------------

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
