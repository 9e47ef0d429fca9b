// Replacing a file through a uniquely named temporary file in its directory
// and a rename.
#include "common/atomic_write.h"

#include <memory>

#include "common/file_system.h"
#include "common/prompts.h"

IoCode writeTemporaryBeside(const std::string& path, const std::string& contents,
                            std::string* temporary) {
  FileSystem& fs = fileSystem();
  // Beside the file the rename will replace, so that a link stays a link
  // and the rename never crosses file systems.
  const std::string target = fs.resolvedPath(path);
  std::string directory = directoryOf(target);
  if (directory.empty()) directory = fs.currentDirectory();
  std::string temp;
  IoCode code = retryStep(path, [&] { return fs.makeTempFile(directory, "WG", &temp); });
  if (code != kIoOk) return code;
  // What the user set on the old file (a private mode, a group) stays, and
  // from the first byte on.
  if (fs.exists(target)) code = retryStep(path, [&] { return fs.copyAttributes(target, temp); });
  std::unique_ptr<File> file;
  if (code == kIoOk) code = retryStep(path, [&] { return fs.create(temp, &file); });
  if (code == kIoOk) {
    code = retryStep(path, [&] {
      return contents.empty() ? kIoOk : file->writeAt(0, contents.data(), contents.size());
    });
  }
  if (code == kIoOk) code = retryStep(path, [&] { return file->sync(); });
  if (code == kIoOk) code = retryStep(path, [&] { return file->close(); });
  if (code != kIoOk) {
    file.reset();
    fs.remove(temp);
    return code;
  }
  *temporary = temp;
  return kIoOk;
}

IoCode writeFileAtomically(const std::string& path, const std::string& contents) {
  FileSystem& fs = fileSystem();
  const std::string target = fs.resolvedPath(path);
  std::string temp;
  IoCode code = writeTemporaryBeside(path, contents, &temp);
  if (code != kIoOk) return code;
  code = retryStep(path, [&] { return fs.rename(temp, target); });
  if (code != kIoOk) {
    fs.remove(temp);
    return code;
  }
  fs.syncDirectory(directoryOf(target));
  return kIoOk;
}
