// Output that a command produces while it holds the store's files.
//
// A long listing is written while the store is read, piece by piece, so
// that no command holds all its lines at once. Into a pipe that may wait
// (a pager), that would keep the files locked for the desktop program; the
// lines therefore go into an unnamed temporary file first and reach
// standard output after the store was let go. Where no temporary file can
// be made they go to standard output directly.
#pragma once

#include <cstdio>
#include <string>

class OutputSpool {
 public:
  OutputSpool();
  ~OutputSpool();
  OutputSpool(const OutputSpool&) = delete;
  OutputSpool& operator=(const OutputSpool&) = delete;

  void write(const std::string& text);
  // An ANSI line as printAnsiLine writes it (UTF-8, with its newline).
  void writeAnsiLine(const std::string& ansiText);
  // Forgets what was spooled so far, for a command that starts its output
  // again; false when it went to standard output directly already.
  bool discard();
  // Copies what was spooled to standard output; false when a write failed
  // (a full disk for the spool, a closed pipe).
  bool finish();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};
