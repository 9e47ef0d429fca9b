// The run's backup: clone or before-image file at the first change, the
// full LUMO.TE~ at the end, the undo, and what a crash left.
#include "store/run_backup.h"

#include <memory>

#include "common/codepage.h"
#include "common/file_copy.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "store/appointment_record.h"
#include "store/file_sync.h"

namespace {

constexpr const char* kBackupExtension = ".TE~";
constexpr int kCaptionAttention = 40;  // "Achtung!"

// `to` (at a link's target) replaced by a copy of `from` with the old
// records of `images` played back into it (when given), with the mode and
// group of `from`. The copy is made beside `to` and renamed over it, so
// that `to` is whole, old or new, whatever happens on the way.
bool replaceByCopy(const std::string& from, const std::string& to, File* images) {
  FileSystem& fs = fileSystem();
  const std::string target = fs.resolvedPath(to);
  std::string temporary;
  if (retryStep(target, [&] { return fs.makeTempFile(directoryOf(target), "WG", &temporary); }) !=
      kIoOk) {
    return false;
  }
  bool made = copyFileChecked(from, temporary);
  if (made && images) {
    std::unique_ptr<File> copy;
    made = retryStep(temporary, [&]() -> IoCode {
             if (IoCode code = fs.open(temporary, OpenMode::readWrite, &copy)) return code;
             const IoCode code = playBackBeforeImages(*images, *copy);
             copy->close();
             return code;
           }) == kIoOk;
  }
  if (made) {
    fs.copyAttributes(from, temporary);
    if (!images) syncFileByName(temporary);
    made = retryStep(target, [&] { return fs.rename(temporary, target); }) == kIoOk;
  }
  if (!made) {
    fs.remove(temporary);
    return false;
  }
  fs.syncDirectory(directoryOf(target));
  return true;
}

void removeImages(const std::string& name) {
  FileSystem& fs = fileSystem();
  if (retryStep(name, [&] { return fs.remove(name); }) == kIoOk)
    fs.syncDirectory(directoryOf(name));
}

}  // namespace

RunBackup::RunBackup(const std::string& directory, const std::string& dataName)
    : dataName_(dataName),
      backupName_(backupFileName(dataName, kBackupExtension)),
      imagesName_(directory + kBeforeImageFileName) {}

bool RunBackup::clone() {
  if (cloneUnsupported_) return false;
  FileSystem& fs = fileSystem();
  const std::string target = fs.resolvedPath(backupName_);
  std::string temporary;
  if (fs.makeTempFile(directoryOf(target), "WG", &temporary) != kIoOk) return false;
  const IoCode code = fs.cloneFile(dataName_, temporary);
  if (code == kIoCloneUnsupported) cloneUnsupported_ = true;
  if (code != kIoOk) {
    fs.remove(temporary);
    return false;
  }
  std::int64_t stamp = 0;
  if (fs.stamp(dataName_, &stamp) == kIoOk) fs.setStamp(temporary, stamp);
  fs.copyAttributes(dataName_, temporary);
  if (fs.rename(temporary, target) != kIoOk) {
    fs.remove(temporary);
    return false;
  }
  fs.syncDirectory(directoryOf(target));
  return true;
}

bool RunBackup::begin(RecordFile& data) {
  images_.close();
  cloned_ = false;
  if (!data.isOpen() || !data.handle()) return false;
  if (clone()) {
    cloned_ = true;
    return true;
  }
  File& handle = *data.handle();
  if (retryStep(imagesName_, [&] {
        return images_.begin(imagesName_, dataName_, handle, data.recordSize());
      }) != kIoOk) {
    return false;
  }
  data.setWriteGuard(&images_);
  return true;
}

bool RunBackup::settle(RecordFile& data) {
  if (!images_.isOpen()) return true;
  WaitCursor wait;
  if (!replaceByCopy(dataName_, backupName_, images_.handle())) return false;
  data.setWriteGuard(nullptr);
  images_.close();
  removeImages(imagesName_);
  // From here on LUMO.TE~ is the run's backup, as after a clone.
  cloned_ = true;
  return true;
}

void RunBackup::abandon(RecordFile& data) {
  data.setWriteGuard(nullptr);
  if (!images_.isOpen()) return;
  images_.close();
  removeImages(imagesName_);
}

bool RunBackup::restore(RecordFile& data) {
  data.setWriteGuard(nullptr);
  WaitCursor wait;
  if (!images_.isOpen()) {
    // A clone (or a settled run): LUMO.TE~ is put in LUMO.TER's place.
    const bool restored = replaceByCopy(backupName_, dataName_, nullptr);
    cloned_ = false;
    return restored;
  }
  // Once the mark is on disk the undo is finished even after a crash.
  if (retryStep(imagesName_, [&] { return images_.markUndo(); }) != kIoOk) return false;
  undoPending_ = true;
  FileSystem& fs = fileSystem();
  const IoCode played = retryStep(dataName_, [&]() -> IoCode {
    std::unique_ptr<File> file;
    if (IoCode code = fs.open(dataName_, OpenMode::readWrite, &file)) return code;
    const IoCode code = playBackBeforeImages(*images_.handle(), *file);
    file->close();
    return code;
  });
  if (played != kIoOk) return false;
  undoPending_ = false;
  // LUMO.TE~ as the user knows it: the file from before the run.
  replaceByCopy(dataName_, backupName_, nullptr);
  images_.close();
  removeImages(imagesName_);
  return true;
}

bool RunBackup::recover(const std::string& directory, const std::string& dataName) {
  FileSystem& fs = fileSystem();
  const std::string imagesName = directory + kBeforeImageFileName;
  if (!fs.exists(imagesName)) return false;
  const std::string backupName = backupFileName(dataName, kBackupExtension);
  std::unique_ptr<File> images;
  if (retryStep(imagesName, [&] { return fs.open(imagesName, OpenMode::read, &images); }) !=
      kIoOk) {
    return false;
  }
  BeforeImageInfo info;
  IoCode code = checkBeforeImages(*images, &info);
  bool undone = false;
  bool finished = false;
  if (code == kIoOk && (info.empty || !fs.exists(dataName))) {
    finished = true;  // nothing left to undo or to back up
  } else if (code == kIoOk && info.undo) {
    // "Nein" was answered and the undo cut short: it is finished now.
    code = retryStep(dataName, [&]() -> IoCode {
      std::unique_ptr<File> file;
      if (IoCode opened = fs.open(dataName, OpenMode::readWrite, &file)) return opened;
      const IoCode played = playBackBeforeImages(*images, *file);
      file->close();
      return played;
    });
    undone = code == kIoOk;
    finished = undone && replaceByCopy(dataName, backupName, nullptr);
  } else if (code == kIoOk) {
    // A run that ended without its question: the changes stay, as they do
    // after any crash, and LUMO.TE~ is made from before the run.
    finished = replaceByCopy(dataName, backupName, images.get());
  }
  images->close();
  if (code == kIoDamagedFile) {
    prompts().messageBox(
        utf8ToAnsi("Die Sicherung des letzten Laufs (" + std::string(kBeforeImageFileName) +
                   ") ist beschädigt; LUMO.TE~ konnte nicht angelegt werden. Die Termindatei "
                   "bleibt, wie sie ist."),
        stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
    finished = true;
  }
  if (finished) removeImages(imagesName);
  return undone;
}
