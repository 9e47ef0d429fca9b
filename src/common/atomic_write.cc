// Replacing a file through a temporary file in its directory and a rename.
#include "common/atomic_write.h"

#include <memory>

#include "common/file_system.h"
#include "common/prompts.h"

std::string temporaryNameFor(const std::string& path) { return path + ".tmp"; }

IoCode writeFileAtomically(const std::string& path, const std::string& contents) {
  FileSystem& fs = fileSystem();
  const std::string temp = temporaryNameFor(path);
  std::unique_ptr<File> file;
  IoCode code = retryStep(path, [&] { return fs.create(temp, &file); });
  if (code != kIoOk) return code;
  code = retryStep(path, [&] {
    return contents.empty() ? kIoOk : file->writeAt(0, contents.data(), contents.size());
  });
  if (code == kIoOk) code = retryStep(path, [&] { return file->sync(); });
  if (code == kIoOk) code = retryStep(path, [&] { return file->close(); });
  if (code == kIoOk) code = retryStep(path, [&] { return fs.rename(temp, path); });
  if (code != kIoOk) {
    file.reset();
    fs.remove(temp);
    return code;
  }
  fs.syncDirectory(directoryOf(path));
  return kIoOk;
}
