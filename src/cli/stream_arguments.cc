// Reading and writing lumo's file arguments.
#include "cli/stream_arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "cli/command.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"

namespace {

IoCode readStream(std::FILE* in, std::string* text, std::size_t limit) {
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text->append(buffer, n);
    if (text->size() > limit) break;
  }
  return std::ferror(in) ? kIoReadFault : kIoOk;
}

}  // namespace

bool readInputArgument(const std::string& name, std::string* text, std::size_t limit) {
  text->clear();
  // A pipe, a named pipe or <(...) has no size to read up to (it reads as
  // empty by its size): it is read as a stream.
  struct stat st;
  const bool stream = name != "-" && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  IoCode code = name == "-" ? readStream(stdin, text, limit)
                : stream    ? kIoReadFault
                            : readWholeFile(name, text);
  if (code == kIoReadFault && name != "-") {
    if (std::FILE* in = std::fopen(name.c_str(), "rb")) {
      text->clear();
      code = readStream(in, text, limit);
      std::fclose(in);
    }
  }
  if (code != kIoOk) {
    printError(ansiToUtf8(ioErrorText(code)) + ": " + name);
    return false;
  }
  return true;
}

bool writeOutputArgument(const std::string& name, const std::string& text) {
  const bool toStdout = name == "-";
  struct stat st;
  // A regular file (or a new name) is replaced whole; anything else that
  // exists (a device, a FIFO) is written into, never replaced by a file.
  if (!toStdout && (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)))
    return writeFileAtomically(name, text) == kIoOk;
  std::FILE* out = toStdout ? stdout : std::fopen(name.c_str(), "wb");
  if (!out) {
    printError(ansiToUtf8(ioErrorText(ioCodeFromErrno(errno, true))) + ": " + name);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool flushed = std::fflush(out) == 0;
  if (!toStdout) std::fclose(out);
  if (!(written && flushed)) printError(ansiToUtf8(ioErrorText(kIoWriteFault)) + ": " + name);
  return written && flushed;
}
