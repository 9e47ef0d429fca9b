// The before-image file of a run (LUMOTER.VOR beside LUMO.TER): the old
// contents of every record of LUMO.TER that the run overwrites, each kept
// before its first write, so that the file as it was before the run's first
// change can be put back ("Nein" at the end) or rebuilt as LUMO.TE~ without
// copying the whole file when the change is made.
//
// Byte table (little-endian):
//   offset size meaning
//   0      8    signature "LUMOVOR" and 0x1A
//   8      4    state: 0 = the run's changes stay (a run going on, or one
//                that ended without an answer); 1 = they are being undone
//   12     4    record size of LUMO.TER (136)
//   16     8    length of LUMO.TER in bytes before the run's first change
//   24     8    reserved, 0
//   32     ..   entries: record number (int32), the record's old bytes
//                (record size), checksum (uint32, FNV-1a over the two)
// The header record comes first. Records behind the old length need no
// entry: cutting the file back removes them. Each entry is synced before
// the record it keeps is written, so an entry cut short (only ever the
// last) protects a record that was never written and is passed over.
//
// The writer is the write guard of the open LUMO.TER: it reads the old
// bytes through the data file's own handle. It asks no question itself; a
// failure refuses the record file's write, whose retry question follows.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/file_system.h"
#include "store/record_write_guard.h"

constexpr const char* kBeforeImageFileName = "LUMOTER.VOR";

class BeforeImageFile : public RecordWriteGuard {
 public:
  // Creates the file at `path` for `data` as it now lies on disk: the fixed
  // part and the header record, synced (with the directory). The file
  // takes the mode and group of `dataPath` before anything is written into
  // it. On failure nothing is left behind.
  IoCode begin(const std::string& path, const std::string& dataPath, File& data,
               std::uint16_t recordSize);
  IoCode beforeWrite(File& data, std::int32_t first, std::int32_t count) override;
  // From now on the file says: undo the run. Synced.
  IoCode markUndo();
  bool isOpen() const { return file_ != nullptr; }
  File* handle() { return file_.get(); }
  void close();

 private:
  std::unique_ptr<File> file_;
  std::uint16_t recordSize_ = 0;
  std::int32_t oldRecordCount_ = 0;
  std::uint64_t length_ = 0;
  std::unordered_set<std::int32_t> kept_;
};

struct BeforeImageInfo {
  // Cut short before it kept anything: LUMO.TER was not touched yet.
  bool empty = false;
  bool undo = false;
  std::uint16_t recordSize = 0;
  std::uint64_t oldLength = 0;
};

// Reads the fixed part; kIoDamagedFile when it is not a before-image file.
// A file too short to hold the header record's entry is `empty`.
IoCode readBeforeImageInfo(File& images, BeforeImageInfo* info);
// readBeforeImageInfo, then every entry checked: kIoDamagedFile when one
// other than the last is damaged or the header record is missing.
IoCode checkBeforeImages(File& images, BeforeImageInfo* info);
// Writes every kept record into `target` (LUMO.TER or a copy of it), cuts
// it to the old length and syncs it: `target` then holds exactly what
// LUMO.TER held before the run's first change. Playing back twice gives the
// same. kIoDamagedFile (and `target` untouched) when an entry other than
// the last is damaged.
IoCode playBackBeforeImages(File& images, File& target);
