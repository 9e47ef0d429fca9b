// An input file of lumo's import, read in pieces of whole entries and as
// often as the import needs (it checks every entry before it stores the
// first), so that no pass holds more than a piece of it. A named regular
// file is read where it lies; standard input ("-"), a pipe or a device is
// first copied to an unnamed temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class InputPieces {
 public:
  // About this much a piece (more only for a text line longer than that).
  static constexpr std::size_t kPieceBytes = 1 << 20;

  InputPieces() = default;
  ~InputPieces();
  InputPieces(const InputPieces&) = delete;
  InputPieces& operator=(const InputPieces&) = delete;

  // `unit`: every piece but the last holds whole units of that many bytes
  // (the records of a binary form); 0: every piece but the last ends with
  // a line end. False after a message on stderr.
  bool open(const std::string& name, std::size_t unit);
  // Back to the start for the next pass.
  void rewind() { offset_ = 0; }
  // The next piece and whether it is the last; false at the end, and after
  // a read error (with its message; `failed` then tells).
  bool next(std::string* piece, bool* final);
  bool failed() const { return failed_; }

 private:
  bool readAt(std::uint64_t offset, std::size_t count, std::string* out);

  std::string name_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  std::size_t unit_ = 0;
  bool failed_ = false;
};
