// Making a file's contents durable by name, before a step (a rename, a
// marker removed) that vouches for them. Failures are ignored: the step that
// follows still reports its own.
#pragma once

#include <memory>
#include <string>

#include "common/file_system.h"

inline void syncFileByName(const std::string& path) {
  std::unique_ptr<File> file;
  if (fileSystem().open(path, OpenMode::read, &file) != kIoOk) return;
  file->sync();
  file->close();
}
