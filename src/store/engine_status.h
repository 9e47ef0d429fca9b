// The status that the record-file and index-file layers leave behind.
//
// Each operation starts with `ioOk` set and ends with `ioOk` = (`ioError` is
// 0). An index file and the record file beneath it share one status, so it
// always tells of the most recent operation of either layer. `keyFound` is
// set by opening and by the searches of the index file.
#pragma once

#include "common/io_error.h"

// Codes of the file layers, beside those of common/io_error.h. The retry
// question shows them as "Unbekannter Fehler (n)".
constexpr IoCode kIoRecordTooLarge = 1000;     // data file record size above 136
constexpr IoCode kIoRecordTooSmall = 1001;     // data file record size below 14
constexpr IoCode kIoKeyTooLong = 1002;         // index key length above 10
constexpr IoCode kIoRecordSizeMismatch = 1003; // header records another record size
constexpr IoCode kIoPageSizeMismatch = 1004;   // index header's size is not 80 x key + 725
constexpr IoCode kIoNoCacheMemory = 1005;      // the page cache could not be set up
// A file whose contents contradict themselves: a free-list link or a page
// number outside the file, an index page with more than 80 items, a tree
// deeper than any valid one. Repeating the step does not help; rebuilding
// the indexes (or packing) does.
constexpr IoCode kIoDamagedFile = 1006;

struct EngineStatus {
  bool ioOk = true;
  IoCode ioError = kIoOk;
  bool keyFound = false;

  void begin() {
    ioOk = true;
    ioError = kIoOk;
  }
  // Records the outcome of an operation and hands the code back.
  IoCode end(IoCode code) {
    ioError = code;
    ioOk = code == kIoOk;
    return code;
  }
};
