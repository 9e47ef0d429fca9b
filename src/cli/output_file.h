// A file argument of lumo's export, written piece by piece.
//
// A regular file (or a new name) is written under a temporary name beside
// it and renamed over it at `commit`, so that a failure or an interruption
// leaves the old file; anything else that exists (a device, a FIFO) is
// written into. "-" is standard output, through an OutputSpool, so that a
// pipe that waits never holds the store's files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "cli/output_spool.h"

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False after a message on stderr.
  bool open(const std::string& name);
  void write(const std::string& text);
  // Puts the file in place (or copies the spool to standard output). False
  // after a message on stderr; the old file then stays.
  bool commit();

 private:
  std::string name_;
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<OutputSpool> spool_;
  bool failed_ = false;
};
