/*
 * Serves an input as a series of pieces that end on entry boundaries, for as many passes as the
 * caller wants. Opening settles on one seekable file and fixes its size; each piece is then read
 * at an explicit offset, so going back to the start only resets that offset. A read error is kept:
 * rewinding does not clear it, and no further piece is given.
 */
#include "cli/input_pieces.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "cli/command.h"
#include "common/codepage.h"
#include "common/io_error.h"

InputPieces::~InputPieces() {
  // For a copied input this closes the temporary file, which also removes it; stdin is left open.
  if (file_) std::fclose(file_);
}

bool InputPieces::open(const std::string& name, std::size_t unit) {
  name_ = name;
  unit_ = unit;
  struct stat st;
  const bool regular = name != "-" && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::FILE* source = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!source) {
    printError(ansiToUtf8(ioErrorText(ioCodeFromErrno(errno, false))) + ": " + name);
    return false;
  }
  if (regular) {
    file_ = source;
  } else {
    // What can be read only once is kept on disk for the later passes.
    file_ = std::tmpfile();
    bool copied = file_ != nullptr;
    char buffer[1 << 16];
    std::size_t n = 0;
    while (copied && (n = std::fread(buffer, 1, sizeof buffer, source)) > 0)
      copied = std::fwrite(buffer, 1, n, file_) == n;
    // The size is taken from the descriptor below, which does not see bytes still in the stdio
    // buffer.
    copied = copied && !std::ferror(source) && std::fflush(file_) == 0;
    if (source != stdin) std::fclose(source);
    if (!copied) {
      printError(ansiToUtf8(ioErrorText(file_ ? kIoReadFault : kIoWriteFault)) + ": " + name);
      return false;
    }
  }
  if (::fstat(::fileno(file_), &st) != 0) {
    printError(ansiToUtf8(ioErrorText(kIoReadFault)) + ": " + name);
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool InputPieces::readAt(std::uint64_t offset, std::size_t count, std::string* out) {
  out->resize(count);
  if (count == 0) return true;
  if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fread(&(*out)[0], 1, count, file_) != count) {
    // A file cut short while it was read counts as a read error too.
    printError(ansiToUtf8(ioErrorText(kIoReadFault)) + ": " + name_);
    failed_ = true;
    return false;
  }
  return true;
}

bool InputPieces::next(std::string* piece, bool* final) {
  if (failed_ || !file_ || offset_ >= size_) return false;
  std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max(kPieceBytes, unit_), size_ - offset_));
  if (!readAt(offset_, count, piece)) return false;
  if (offset_ + count < size_) {
    if (unit_ > 0) {
      // The started unit at the end is dropped. With units of 100 bytes, 1048576 bytes leave 76
      // over and the piece keeps 1048500. As the count is never below one unit here, the piece
      // cannot become empty.
      piece->resize(count - count % unit_);
    } else {
      // Up to the last line end; a line longer than the piece is read on
      // until its end.
      std::size_t cut = piece->find_last_of('\n');
      while (cut == std::string::npos && offset_ + piece->size() < size_) {
        std::string more;
        const std::size_t before = piece->size();
        const std::size_t extra = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceBytes, size_ - offset_ - before));
        if (!readAt(offset_ + before, extra, &more)) return false;
        piece->append(more);
        // The bytes before this point are known to hold no line end, so only the new part is
        // searched.
        cut = piece->find('\n', before);
      }
      if (cut != std::string::npos) piece->resize(cut + 1);
    }
  }
  // Advances only by what was kept, so the bytes cut off are read again as the start of the next
  // piece.
  offset_ += piece->size();
  *final = offset_ >= size_;
  return true;
}
