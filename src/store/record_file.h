// A file of fixed-size records with a header record and a stack of free
// records: LUMO.TER (136-byte appointments) and, with page-sized records,
// the index files.
//
// Record 0 is the header. Records are numbered from 0; record n begins at
// byte n x recordSize. The record count is not stored: it is the file length
// divided by the record size, taken at open and kept in memory. Free records
// form a stack whose links are the first 4 bytes of each free record.
//
// Header byte table (record 0, little-endian):
//   offset size meaning
//   0      4    firstFree: most recently freed record, -1 = none
//   4      4    freeCount: records on the free list
//   8      4    rootPage: index files only, 0 in LUMO.TER
//   12     2    recordSize in bytes (uint16)
//   14     5    reserved, 0
//   19     33   formatSignature: length byte 32, "K2 Termindatei Format
//                1.00", five blanks, 0x1A
//   52     ..   reserved to the end of the record, 0
// (A record shorter than 52 bytes holds only the first recordSize bytes of
// this layout.)
//
// Every file step (open, size, read, write, close) asks the retry question
// itself, with the step's code and the file's name, and repeats the step
// while the user answers Yes. An operation that returns an error therefore
// means the user declined: callers must not ask again. A failed operation
// changes nothing in memory; what it left on disk is described at each
// operation.
//
// Data files keep their header on disk current: every change of the free
// list writes the header at once, so that a run that ends without closing
// (a crash) never leaves a stale free list that would hand out a record in
// use. Index files write their header only at create and close; after a
// crash they are rebuilt from LUMO.TER anyway.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "store/engine_status.h"
#include "store/record_write_guard.h"

enum class RecordFileKind {
  data,   // LUMO.TER: record size 14..136, header written through
  index,  // index pages: size given by the index layer, header at close
};

class RecordFile {
 public:
  static constexpr int kHeaderFieldBytes = 52;
  static constexpr int kMinDataRecordSize = 14;
  static constexpr int kMaxDataRecordSize = 136;

  explicit RecordFile(RecordFileKind kind = RecordFileKind::data) : kind_(kind) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Creates (or empties) the file and writes a fresh header; the record
  // count becomes 1. A data file's record size outside 14..136 fails with
  // 1000 / 1001 before the file is touched.
  IoCode create(const std::string& name, std::uint16_t recordSize);
  // Opens an existing file read-write and reads its header; 1000 / 1001 as
  // above, 1003 when the header records another size. The signature is not
  // checked; the free list is checked as it is used. A data file whose
  // length is no multiple of the record size ends in a record torn by a
  // crash during an append, never acknowledged: the file is cut back to its
  // whole records.
  IoCode open(const std::string& name, std::uint16_t recordSize);
  // The same without write access: nothing is ever written (a torn tail is
  // only left unread). Writes fail with 5.
  IoCode openReadOnly(const std::string& name, std::uint16_t recordSize);
  bool isReadOnly() const { return readOnly_; }
  // Writes the header (signature anew, zeros elsewhere) and closes. If the
  // header cannot be written the file stays open. Closing a closed file
  // does nothing.
  IoCode close();
  bool isOpen() const { return file_ != nullptr; }
  // Closes without writing the header, for a file found unusable.
  void abandon();

  // Records 1 .. recordCount - 1. A number outside that range is 100 for a
  // read and 101 for a write.
  IoCode readRecord(std::int32_t number, void* buffer);
  // Records first .. first + count - 1 in one file step, for scans that
  // visit every record in order (one read per record would cost one system
  // call each). The whole run must lie in 1 .. recordCount - 1, else 100.
  IoCode readRecords(std::int32_t first, std::int32_t count, void* buffer);
  IoCode writeRecord(std::int32_t number, const void* buffer);
  // Writes `count` records behind the last one in one file step; the record
  // count grows by `count` only when the write succeeded (a failed write
  // may have left part of them behind the end, where the next append or
  // allocation writes over them).
  IoCode appendRecords(std::int32_t count, const void* buffer);

  // A record number for a new record: the most recently freed one, or the
  // next one behind the end (the record count grows; the next write there
  // appends it). A data file writes its header before handing out a freed
  // record. A damaged link (outside the file, or a record in use) fails an
  // index file with 1006 and changes nothing; a data file gives its free
  // list up (header written) and appends, so no record in use is reused.
  IoCode allocate(std::int32_t* number);
  // allocate, then writeRecord. When the write fails, a record taken from
  // behind the end is given back; one taken from the free list stays off it
  // (it reads as absent, its status being non-zero).
  IoCode addRecord(const void* buffer, std::int32_t* number);
  // Puts a record on the free list: writes it anew with the current
  // firstFree in its first 4 bytes and zeros behind, then (data files) the
  // header. A data file refuses, with
  // 1006, a record that is not in use (a second free would make a cycle).
  IoCode freeRecord(std::int32_t number);

  // Makes the free list exactly the records `freeNumbers` (ascending, every
  // record not in use): when the list on disk already is that list with the
  // right count nothing is written; otherwise the links and the header are
  // written anew (data files). Repairs what a crash or a damaged header
  // left: a wrong free count, a broken link, records lost off the list.
  IoCode repairFreeList(const std::vector<std::int32_t>& freeNumbers);

  std::int32_t recordCount() const { return recordCount_; }
  std::int32_t usedCount() const { return recordCount_ - freeCount_ - 1; }
  std::int32_t firstFree() const { return firstFree_; }
  std::int32_t freeCount() const { return freeCount_; }
  std::uint16_t recordSize() const { return recordSize_; }
  const std::string& name() const { return name_; }

  // The header's rootPage as held in memory; written at close.
  std::int32_t rootPage() const { return rootPage_; }
  void setRootPage(std::int32_t page) { rootPage_ = page; }
  // Index files: the number of keys, kept in the reserved bytes 52..59 of
  // the header (the count and its complement); -1 when the header holds
  // none (a file written by the DOS edition, which keeps those bytes 0).
  // Written with the header.
  std::int32_t keyCount() const { return keyCount_; }
  void setKeyCount(std::int32_t count) { keyCount_ = count; }
  // Index files: which index of the store the file is (1..255), in bytes
  // 60..61 of the header (the tag and its complement); 0 when the header
  // holds none. Written with the header.
  int kindTag() const { return kindTag_; }
  void setKindTag(int tag) { kindTag_ = tag; }
  // Writes the header as held in memory (index files, whose header is
  // otherwise written only at close).
  IoCode writeHeaderNow();

  // What allocations change in memory, so that the index layer can take
  // pages back that it allocated but never wrote (index files only: their
  // header is not written through).
  struct AllocationState {
    std::int32_t firstFree;
    std::int32_t freeCount;
    std::int32_t recordCount;
  };
  AllocationState allocationState() const { return {firstFree_, freeCount_, recordCount_}; }
  void restoreAllocationState(const AllocationState& state);

  // Called before every write of records or header from now on (null: no
  // guard). The file does not own it.
  void setWriteGuard(RecordWriteGuard* guard) { guard_ = guard; }
  // The open handle, for a guard's or a backup's own reads; null when closed.
  File* handle() { return file_.get(); }

  EngineStatus& status() { return status_; }
  const EngineStatus& status() const { return status_; }

  // The fresh header image of `recordSize` bytes (at most 52 significant).
  static void buildHeader(std::uint8_t* image, std::uint16_t recordSize, std::int32_t firstFree,
                          std::int32_t freeCount, std::int32_t rootPage);

 private:
  IoCode checkRecordSize(std::uint16_t recordSize) const;
  IoCode openWith(const std::string& name, std::uint16_t recordSize, bool readOnly);
  IoCode writeHeader(std::int32_t firstFree, std::int32_t freeCount);
  bool isRecordNumber(std::int32_t number) const {
    return number >= 1 && number < recordCount_;
  }
  // Runs one file step in the retry loop.
  template <typename Step>
  IoCode step(Step step);
  IoCode guard(std::int32_t first, std::int32_t count) {
    return guard_ ? guard_->beforeWrite(*file_, first, count) : kIoOk;
  }

  RecordFileKind kind_;
  std::unique_ptr<File> file_;
  std::string name_;
  std::uint16_t recordSize_ = 0;
  std::int32_t recordCount_ = 0;
  std::int32_t firstFree_ = -1;
  std::int32_t freeCount_ = 0;
  std::int32_t rootPage_ = 0;
  bool readOnly_ = false;
  std::int32_t keyCount_ = -1;
  int kindTag_ = 0;
  EngineStatus status_;
  RecordWriteGuard* guard_ = nullptr;
};
