// The lines of LUMO.UID (store/appointment_uids.h holds the format), and the
// two tools that let the file be read and rewritten in memory that does not
// grow with it: a reader of a stretch of a file line by line, and a sort of
// lines that spills sorted runs to temporary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

constexpr const char* kUidHeaderV1 = "LUMORASK-UID 1";
constexpr const char* kUidHeaderV2 = "LUMORASK-UID 2";
constexpr std::size_t kMaxUidLength = 1000;
constexpr std::size_t kMaxStampLength = 32;

// What an import knows of the version of the event a UID came from: its
// SEQUENCE (-1: not known) and its DTSTAMP as written ("" when none).
struct UidVersion {
  std::int32_t sequence = -1;
  std::string stamp;
};
// Whether `incoming` is an older version than `stored`: a lower SEQUENCE,
// or the same one with an earlier DTSTAMP. Unknown versions are never older.
bool isOlderVersion(const UidVersion& incoming, const UidVersion& stored);

// One entry of the mapping.
struct UidEntry {
  std::uint32_t fingerprint = 0;
  UidVersion version;
  std::string uid;
};

// The file's time stamp as the mapping compares it: 0 for a file that is
// not there or cannot be looked at, never 0 for one that is.
std::int64_t uidFileStamp(const std::string& path);

// Field parsing; false for anything the format does not allow.
bool parseRecordNumber(std::string_view text, std::int32_t* value);
bool parseFingerprint(std::string_view text, std::uint32_t* value);
bool parseVersion(std::string_view sequence, std::string_view stamp, UidVersion* version);
// Splits `line` at its tabs into at most `max` fields (the last keeps the
// rest); the number of fields.
std::size_t splitFields(std::string_view line, std::string_view* fields, std::size_t max);

// "R\t<record>\t<fp>\t<seq>\t<stamp>\t<uid>\n" and its journal twin "+..."
std::string entryLine(char tag, std::int32_t record, const UidEntry& entry);
// "<seq>\t<stamp>\t" of a line, "-" for what is not known.
std::string versionFields(const UidVersion& version);
// "U\t<uid>\t<record>\n"
std::string uidLine(const std::string& uid, std::int32_t record);

// Reads [from, to) of a file line by line through a buffer of 1 MB.
class LineReader {
 public:
  LineReader(File& file, std::uint64_t from, std::uint64_t to);
  // The next line without its LF. False at the end or on a read error
  // (`code()` tells); `*unterminated` is set for bytes after the last LF.
  bool next(std::string_view* line, std::uint64_t* offset, bool* unterminated);
  IoCode code() const { return code_; }

 private:
  bool fill();
  File& file_;
  std::uint64_t at_, to_;
  std::vector<char> buffer_;
  std::size_t start_ = 0, used_ = 0;
  std::uint64_t bufferAt_;
  IoCode code_ = kIoOk;
};

// Sorts lines bytewise. What does not fit into `memory` bytes goes in
// sorted runs to temporary files in the system's temporary directory,
// which are merged when read back and removed at the end.
class LineSort {
 public:
  explicit LineSort(std::size_t memory = 8u << 20);
  ~LineSort();
  LineSort(const LineSort&) = delete;
  LineSort& operator=(const LineSort&) = delete;

  bool add(std::string line);
  // After the last `add`: the lines in order, one per call.
  bool next(std::string* line);
  IoCode code() const { return code_; }

 private:
  struct Run;
  bool spill();
  bool startMerge();

  std::size_t memory_;
  std::size_t held_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::unique_ptr<Run>> runs_;
  struct Head {
    std::string text;
    bool has = false;
  };
  std::vector<Head> heads_;  // of each run while merging
  bool merging_ = false;
  std::size_t inMemoryAt_ = 0;
  IoCode code_ = kIoOk;
};
