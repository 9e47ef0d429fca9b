// Copy, move and backup of files, each step in the retry loop.
#include "common/file_copy.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"

namespace {

// Opens `path` with the retry question; false when the user gives up.
bool openWithRetry(const std::string& path, std::unique_ptr<File>* file) {
  return retryStep(path, [&] { return fileSystem().open(path, OpenMode::read, file); }) ==
         kIoOk;
}

// Runs one chunk step: true to go on copying (done, or passed over with No),
// false when the copy is to end.
template <typename Step>
bool chunkStep(const std::string& fileName, Step step) {
  for (;;) {
    const IoCode code = step();
    if (code == kIoOk) return true;
    const RetryAnswer answer = askIoRetry(code, fileName);
    if (answer == answerRetry) continue;
    return answer == answerNo;
  }
}

}  // namespace

std::string makeTempFileName() {
  std::string path;
  if (fileSystem().makeTempFile("", "WG", &path) != kIoOk) return std::string();
  return path;
}

bool copyFileChecked(const std::string& source, const std::string& destination) {
  FileSystem& fs = fileSystem();
  std::unique_ptr<File> in;
  if (!openWithRetry(source, &in)) return false;

  std::uint64_t size = 0;
  std::int64_t stamp = 0;
  if (in->size(&size) != kIoOk || fs.stamp(source, &stamp) != kIoOk || size == 0) {
    in->close();
    return false;
  }

  std::string directory = directoryOf(destination);
  if (directory.empty()) directory = fs.currentDirectory();
  std::uint64_t free = 0;
  const std::uint64_t needed = (size / 512 + 2) * 512;
  if (fs.freeSpace(directory, &free) != kIoOk || free < needed) {
    prompts().messageBox(stringText(19), "", MessageIcon::none, MessageButtons::ok);
    in->close();
    return false;
  }

  std::unique_ptr<File> out;
  if (retryStep(destination, [&] { return fs.create(destination, &out); }) != kIoOk) {
    in->close();
    return false;
  }
  // A copy is as private as its source: a backup of a file only its owner
  // may read must not be readable by everyone.
  fs.copyAttributes(source, destination);

  const std::size_t bufferSize =
      size < kCopyBufferSize ? static_cast<std::size_t>(size) : kCopyBufferSize;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferSize]);
  if (!buffer) {
    in->close();
    out->close();
    return false;
  }

  bool copied = true;
  {
    WaitCursor wait;
    for (std::uint64_t offset = 0; offset < size; offset += bufferSize) {
      const std::size_t chunk = size - offset < bufferSize
                                    ? static_cast<std::size_t>(size - offset)
                                    : bufferSize;
      // A chunk whose read was passed over is written as zeros rather than
      // as whatever the previous chunk left in the buffer.
      std::memset(buffer.get(), 0, chunk);
      if (!chunkStep(source, [&] { return in->readAt(offset, buffer.get(), chunk); }) ||
          !chunkStep(destination,
                     [&] { return out->writeAt(offset, buffer.get(), chunk); })) {
        copied = false;
        break;
      }
    }
  }
  in->close();
  const IoCode closeCode = out->close();
  if (copied && closeCode != kIoOk) copied = false;
  fs.setStamp(destination, stamp);
  return copied;
}

bool moveFile(const std::string& source, const std::string& destination) {
  FileSystem& fs = fileSystem();
  for (;;) {
    const IoCode code = fs.rename(source, destination);
    if (code == kIoOk) return true;
    if (code == kIoNotSameDevice) {
      if (!copyFileChecked(source, destination)) return false;
      return fs.remove(source) == kIoOk;
    }
    if (askIoRetry(code, source) != answerRetry) return false;
  }
}

std::string backupFileName(const std::string& fileName, const std::string& backupExtension) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = fileName.rfind('.');
  const std::size_t baseEnd =
      dot == std::string::npos || dot < nameStart ? fileName.size() : dot;
  return fileName.substr(0, baseEnd) + backupExtension;
}

int backupByRename(const std::string& fileName, const std::string& backupExtension) {
  FileSystem& fs = fileSystem();
  if (!fs.exists(fileName)) return kBackupDone;
  const std::string backup = backupFileName(fileName, backupExtension);
  if (fs.exists(backup)) {
    for (;;) {
      const IoCode code = fs.remove(backup);
      if (code == kIoOk) break;
      const RetryAnswer answer = askIoRetry(code, backup);
      if (answer == answerRetry) continue;
      if (answer == answerCancel) return kBackupFailed;
      break;  // No: go on and let the move try its luck
    }
  }
  return moveFile(fileName, backup) ? kBackupDone : kBackupFailed;
}

bool backupByCopy(const std::string& fileName, const std::string& backupExtension) {
  return copyFileChecked(fileName, backupFileName(fileName, backupExtension));
}
