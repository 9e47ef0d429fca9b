// The temporary file between a listing and standard output.
#include "cli/output_spool.h"

#include <unistd.h>

#include "common/codepage.h"

// Text collects in the temporary file and is copied to standard output by finish, or thrown away
// by discard. A failed write sets failed_, which stays set and makes finish return false.
OutputSpool::OutputSpool() : file_(std::tmpfile()) {}

OutputSpool::~OutputSpool() {
  if (file_) std::fclose(file_);
}

void OutputSpool::write(const std::string& text) {
  std::FILE* out = file_ ? file_ : stdout;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) failed_ = true;
}

void OutputSpool::writeAnsiLine(const std::string& ansiText) {
  std::string line = ansiToUtf8(ansiText);
  line += '\n';
  write(line);
}

bool OutputSpool::discard() {
  if (!file_) return false;
  std::fflush(file_);
  if (::ftruncate(::fileno(file_), 0) != 0) return false;
  // Truncating does not move the file position; without this the next write would leave a gap of
  // zero bytes.
  std::rewind(file_);
  return true;
}

bool OutputSpool::finish() {
  if (!file_) return !failed_ && std::fflush(stdout) == 0;
  // Seeking back is also what allows reading after writing.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  char buffer[1 << 16];
  std::size_t got = 0;
  while (!failed_ && (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
    if (std::fwrite(buffer, 1, got, stdout) != got) failed_ = true;
  }
  if (std::ferror(file_)) failed_ = true;
  std::fclose(file_);
  file_ = nullptr;
  return !failed_ && std::fflush(stdout) == 0;
}
