// The character-set switch and the conversion of the data files.
#include "settings/character_set_change.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_copy.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_file_format.h"
#include "masterdata/master_file_writer.h"
#include "masterdata/master_files.h"
#include "settings/character_set_journal.h"
#include "settings/settings_file.h"
#include "store/appointment_record.h"
#include "store/appointment_store.h"
#include "store/byte_order.h"

namespace {

// The converted copies; those not handed over to the journal are removed.
struct Copies {
  std::vector<JournalMove> moves;
  std::string directory;
  bool committed = false;

  ~Copies() {
    if (committed) return;
    for (const JournalMove& move : moves) fileSystem().remove(pathOf(move));
  }

  std::string pathOf(const JournalMove& move) const {
    return move.temporary.find('/') == std::string::npos ? directory + move.temporary
                                                         : move.temporary;
  }

  // Writes `bytes` as the copy that is to become `target`.
  bool add(const std::string& target, const std::string& bytes) {
    std::string path;
    if (writeTemporaryBeside(directory + target, bytes, &path) != kIoOk) return false;
    // Beside a link's target the copy is named in full.
    const bool here = directoryOf(path) == directory;
    moves.push_back({here ? path.substr(directory.size()) : path, target});
    return true;
  }
};

// The texts of every record in use of a LUMO.TER image, from `from` to `to`.
void convertRecords(std::string* image, CharacterSet from, CharacterSet to) {
  const std::size_t size = AppointmentRecord::kSize;
  for (std::size_t at = size; at + size <= image->size(); at += size) {
    auto* record = reinterpret_cast<std::uint8_t*>(&(*image)[at]);
    if (loadInt32(record) != 0) continue;  // a free record holds no text
    std::size_t length = record[AppointmentRecord::kTextLengthOffset];
    if (length > AppointmentRecord::kMaxTextLength) length = AppointmentRecord::kMaxTextLength;
    char* text = reinterpret_cast<char*>(record + AppointmentRecord::kTextOffset);
    if (from == CharacterSet::ascii && to == CharacterSet::ansi) oemToAnsiInPlace(text, length);
    if (from == CharacterSet::ansi && to == CharacterSet::ascii) ansiToOemInPlace(text, length);
  }
}

template <typename List>
void backUpOnce(const std::string& path, const char* extension, List& list) {
  if (list.backupMade()) return;
  if (!fileSystem().exists(path) || backupByCopy(path, extension)) list.setBackupMade(true);
}

}  // namespace

CharacterSetChange changeCharacterSet(CharacterSet newSet, Settings& settings,
                                      const std::string& directory, MasterData& data,
                                      AppointmentStore* store) {
  const CharacterSet oldSet = settings.characterSet;
  if (newSet == oldSet) return CharacterSetChange::unchanged;
  WaitCursor wait;

  // 1. Converted copies beside the files; the files themselves stay as
  // they are.
  Copies copies;
  copies.directory = directory;
  if (!copies.add(kDepartmentFileName, encodeDepartmentList(data.departments, newSet)) ||
      !copies.add(kAreaFileName, encodeAreaList(data.areas, newSet))) {
    return CharacterSetChange::listsFailed;
  }
  const bool withStore = store && store->isOpen();
  if (withStore) {
    std::string image;
    const std::string& name = store->dataFileName();
    if (retryStep(name, [&] { return readWholeFile(name, &image); }) != kIoOk) {
      return CharacterSetChange::recordsFailed;
    }
    convertRecords(&image, oldSet, newSet);
    if (!copies.add(kDataFileName, image)) return CharacterSetChange::recordsFailed;
  }
  backUpOnce(departmentFilePath(directory), kDepartmentBackupExtension, data.departments);
  backUpOnce(areaFilePath(directory), kAreaBackupExtension, data.areas);

  // 2. The journal: from here on the switch is made, and a crash is
  // finished at the next start.
  std::unique_ptr<AppointmentStore::ChangeScope> change;
  if (withStore) {
    change = std::make_unique<AppointmentStore::ChangeScope>(*store);
    if (!change->ok()) return CharacterSetChange::recordsFailed;
  }
  if (withStore && !store->releaseDataFile()) return CharacterSetChange::recordsFailed;
  if (!writeCharacterSetJournal(directory, newSet, copies.moves)) {
    if (withStore) store->reopenDataFile();
    return CharacterSetChange::keyFailed;
  }
  copies.committed = true;
  settings.characterSet = newSet;
  setStoredCharacterSet(newSet);

  // 3. The copies take the files' places and the key is written.
  const bool finished = finishCharacterSetChange(directory);
  if (withStore) {
    store->reopenDataFile();
    // The run's backup holds the texts in the old set; restoring it at the
    // end of the run would now garble them, so the run's changes are final.
    store->acceptChanges();
  }
  return finished ? CharacterSetChange::done : CharacterSetChange::keyFailed;
}
