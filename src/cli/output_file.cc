// Writing an export file piece by piece, then putting it in place.
#include "cli/output_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/command.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/io_error.h"

namespace {

// An output file passes through open, any number of writes, then one commit. The object keeps
// either a spool or a stdio stream, and for a replaced file also the temporary name and its
// target. A write that falls short only sets failed_, and commit reports it, so callers need not
// check each write.
void tellFailure(IoCode code, const std::string& name) {
  printError(ansiToUtf8(ioErrorText(code)) + ": " + name);
}

}  // namespace

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  // A name still held here was never renamed, because commit clears it after the rename.
  if (!temporary_.empty()) fileSystem().remove(temporary_);
}

bool OutputFile::open(const std::string& name) {
  name_ = name;
  if (name == "-") {
    spool_ = std::make_unique<OutputSpool>();
    return true;
  }
  struct stat st;
  const bool replace = ::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode);
  if (replace) {
    // An empty temporary file with the old file's mode and group, written
    // into from here on.
    if (IoCode code = writeTemporaryBeside(name, std::string(), &temporary_)) {
      tellFailure(code, name);
      return false;
    }
    target_ = fileSystem().resolvedPath(name);
  }
  // "r+b" opens the existing temporary file without recreating it.
  file_ = std::fopen(replace ? temporary_.c_str() : name.c_str(), replace ? "r+b" : "wb");
  if (!file_) {
    tellFailure(ioCodeFromErrno(errno, true), name);
    return false;
  }
  return true;
}

void OutputFile::write(const std::string& text) {
  if (spool_) {
    spool_->write(text);
    return;
  }
  if (failed_ || !file_) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool OutputFile::commit() {
  if (spool_) return spool_->finish();
  if (!file_) return false;
  bool ok = !failed_ && std::fflush(file_) == 0;
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (ok && !temporary_.empty()) ok = ::fsync(::fileno(file_)) == 0;
  // fclose stands first so that it runs even after a failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) {
    tellFailure(kIoWriteFault, name_);
    return false;
  }
  if (temporary_.empty()) return true;
  FileSystem& fs = fileSystem();
  if (IoCode code = fs.rename(temporary_, target_)) {
    tellFailure(code, name_);
    return false;
  }
  temporary_.clear();
  fs.syncDirectory(directoryOf(target_));
  return true;
}
