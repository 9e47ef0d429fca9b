// Reading and writing the two list files, with backup and retry question.
#include "masterdata/master_files.h"

#include <cstdint>
#include <memory>

#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_copy.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_file_format.h"
#include "masterdata/master_file_reader.h"
#include "masterdata/master_file_writer.h"
#include "common/character_set.h"

namespace {

// No list file can be longer than a full list of the longest entries; bytes
// beyond that cannot belong to it and are not read.
constexpr std::uint64_t kMaxListFileSize =
    kListHeaderSize + std::uint64_t{kMaxListCapacity} * (kAreaEntryFixedSize + kMaxNameLength);

// Reads the file into `bytes`. False after a declined retry question; a
// missing file gives true with `*exists` false.
bool readListFile(const std::string& path, std::string* bytes, bool* exists) {
  // A missing file and a declined retry both leave `bytes` empty; the caller tells them apart by
  // the result and `*exists` together.
  FileSystem& fs = fileSystem();
  *exists = fs.exists(path);
  if (!*exists) return true;
  std::unique_ptr<File> file;
  if (retryStep(path, [&] { return fs.open(path, OpenMode::read, &file); }) != kIoOk)
    return false;
  std::uint64_t size = 0;
  if (retryStep(path, [&] { return file->size(&size); }) != kIoOk) return false;
  // An entry takes at most 10 + 255 = 265 bytes, which sets this limit. The cap also bounds the
  // allocation below, whatever size the file reports.
  if (size > kMaxListFileSize) size = kMaxListFileSize;
  bytes->assign(static_cast<std::size_t>(size), '\0');
  // An empty file skips the read, as there is nothing to fetch, and still counts as read. The
  // decoder then gets no bytes and reports the short header.
  if (size > 0 &&
      retryStep(path, [&] { return file->readAt(0, &(*bytes)[0], bytes->size()); }) != kIoOk)
    return false;
  file->close();
  return true;
}

// The texts are UTF-8 fragments; reportDamage sets them into its sentence and converts the whole
// to Windows-1252 once.
std::string damageText(ListFileDamage damage) {
  switch (damage) {
    case ListFileDamage::shortHeader: return "der Dateikopf fehlt";
    case ListFileDamage::badCount: return "die Anzahl der Einträge ist ungültig";
    case ListFileDamage::badTag: return "ein Eintrag hat eine falsche Kennung";
    case ListFileDamage::shortEntry: return "die Datei endet mitten in den Einträgen";
    case ListFileDamage::none: break;
  }
  return std::string();
}

// The promise that the damaged file is kept rests on decoding having cleared `backupMade`: the
// next save or prepare then copies the file before replacing it.
void reportDamage(const std::string& path, const ListFileStatus& status,
                  const std::string& backupExtension) {
  const std::string text =
      "Die Datei " + path + " ist beschädigt (" + damageText(status.damage) +
      "). Gelesen wurden nur die ersten " + std::to_string(status.entriesRead) +
      " Einträge; beim nächsten Speichern bleibt die Datei als " +
      backupFileName(path, backupExtension) + " erhalten.";
  prompts().messageBox(utf8ToAnsi(text), utf8ToAnsi("Achtung!"), MessageIcon::exclamation,
                       MessageButtons::ok);
}

// Three outcomes: a missing file gives true and an empty list, a declined retry false and an empty
// list, a damaged file false and the entries before the fault. `decode` is what ties the template
// to one kind of file.
template <typename List, typename Decode>
bool loadList(const std::string& path, const char* backupExtension, List* list,
              Decode decode) {
  WaitCursor wait;
  std::string bytes;
  bool exists = false;
  const bool read = readListFile(path, &bytes, &exists);
  if (!read || !exists) {
    *list = List();
    return read;
  }
  const ListFileStatus status = decode(bytes, storedCharacterSet(), list);
  if (!status.ok()) reportDamage(path, status, backupExtension);
  return status.ok();
}

// With no file on disk the flag is set as well. Otherwise the second save of the run would copy
// the first one's output as the backup, though no file existed at the start.
template <typename List>
bool save(const std::string& path, const char* backupExtension, List& list,
          const std::string& bytes) {
  WaitCursor wait;
  FileSystem& fs = fileSystem();
  if (!list.backupMade()) {
    // A copy rather than a rename, so that the file stays in place until the
    // new one has been written completely.
    if (!fs.exists(path) || backupByCopy(path, backupExtension)) list.setBackupMade(true);
  }
  return writeFileAtomically(path, bytes) == kIoOk;
}

// Same backup rule as in save, but the new contents stop at the temporary file. The flag is set on
// the list passed in; a caller that passes a copy, as the deletions do, must carry it back to its
// own list.
template <typename List>
bool prepareSave(const std::string& path, const char* backupExtension, List& list,
                 const std::string& bytes, std::string* temporary) {
  WaitCursor wait;
  if (!list.backupMade()) {
    if (!fileSystem().exists(path) || backupByCopy(path, backupExtension)) list.setBackupMade(true);
  }
  return writeTemporaryBeside(path, bytes, temporary) == kIoOk;
}

}  // namespace

// `temporary_` still holds a name here only if commit was not called or its rename failed, so
// leaving a deletion early needs no cleanup of its own.
PreparedList::~PreparedList() {
  if (!temporary_.empty()) fileSystem().remove(temporary_);
}

// Both overloads fill the same `path_` and `temporary_`, so one object carries one list; deleting
// a department with areas takes two objects.
bool PreparedList::prepare(const std::string& directory, DepartmentList& list) {
  path_ = departmentFilePath(directory);
  return prepareSave(path_, kDepartmentBackupExtension, list,
                     encodeDepartmentList(list, storedCharacterSet()), &temporary_);
}

bool PreparedList::prepare(const std::string& directory, AreaList& list) {
  path_ = areaFilePath(directory);
  return prepareSave(path_, kAreaBackupExtension, list,
                     encodeAreaList(list, storedCharacterSet()), &temporary_);
}

bool PreparedList::commit() {
  // Without a successful prepare there may be nothing to rename, and a second commit after a
  // successful one also ends here.
  if (temporary_.empty()) return false;
  FileSystem& fs = fileSystem();
  const std::string target = fs.resolvedPath(path_);
  // The question names the list file the user knows, not the temporary one. When it is declined
  // the old file is still in place and the name stays set for the destructor.
  if (retryStep(path_, [&] { return fs.rename(temporary_, target); }) != kIoOk) return false;
  // From here the temporary file is the list file; forgetting its name keeps the destructor from
  // touching it.
  temporary_.clear();
  // A rename is lasting only once its directory is written out too. The directory comes from
  // `target`, where the rename took place, which may differ from that of `path_`.
  fs.syncDirectory(directoryOf(target));
  return true;
}

// Plain joining, so `directory` must end in "/": "data/" gives "data/LUMO.ABT".
std::string departmentFilePath(const std::string& directory) {
  return directory + kDepartmentFileName;
}

std::string areaFilePath(const std::string& directory) { return directory + kAreaFileName; }

bool loadDepartmentList(const std::string& directory, DepartmentList* list) {
  return loadList(departmentFilePath(directory), kDepartmentBackupExtension, list,
                  decodeDepartmentList);
}

bool loadAreaList(const std::string& directory, AreaList* list) {
  return loadList(areaFilePath(directory), kAreaBackupExtension, list, decodeAreaList);
}

bool loadLists(const std::string& directory, MasterData* data) {
  // Each result goes into its own variable first. Joining the two calls directly with && would
  // skip the areas whenever the departments failed.
  const bool departments = loadDepartmentList(directory, &data->departments);
  const bool areas = loadAreaList(directory, &data->areas);
  return departments && areas;
}

// The list is not const because its `backupMade` flag may be set. The `modified` flag is left as
// it was, even after a successful write.
bool saveList(const std::string& directory, DepartmentList& list) {
  return save(departmentFilePath(directory), kDepartmentBackupExtension, list,
              encodeDepartmentList(list, storedCharacterSet()));
}

bool saveList(const std::string& directory, AreaList& list) {
  return save(areaFilePath(directory), kAreaBackupExtension, list,
              encodeAreaList(list, storedCharacterSet()));
}
