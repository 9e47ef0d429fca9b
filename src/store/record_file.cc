// The record file: header, records and the stack of free records, every
// file step in the retry loop.
#include "store/record_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/prompts.h"
#include "store/byte_order.h"

namespace {

// Length byte 32, the text, five blanks and an end-of-file mark.
constexpr char kSignature[] = "\x20K2 Termindatei Format 1.00     \x1A";
// One length byte, 26 characters of text, five blanks and the end mark make 33; the zero that ends
// the literal is not part of the signature.
constexpr int kSignatureBytes = 33;
static_assert(sizeof(kSignature) - 1 == kSignatureBytes, "signature is 33 bytes");

constexpr int kLinkBytes = 4;
// Where the key count of an index file ends in its header, and where its
// kind tag lies (tag and complement).
constexpr std::size_t kKeyCountEnd = RecordFile::kHeaderFieldBytes + 8;
constexpr std::size_t kKindTagAt = kKeyCountEnd;
// 52 + 8 + 2 = 62 bytes; an index page smaller than this gets neither key count nor tag.
constexpr std::size_t kIndexHeaderEnd = kKindTagAt + 2;

// The key count and the kind tag of an index header, each with its
// complement (no tag written for 0).
void putIndexFields(std::uint8_t* image, std::int32_t keyCount, int kindTag) {
  storeInt32(image + RecordFile::kHeaderFieldBytes, keyCount);
  // The complement tells a stored count from reserved zeros: a count of 0 is stored as 0 and -1,
  // while two zeros do not match and read as no count.
  storeInt32(image + RecordFile::kHeaderFieldBytes + 4, ~keyCount);
  if (kindTag > 0) {
    image[kKindTagAt] = static_cast<std::uint8_t>(kindTag);
    image[kKindTagAt + 1] = static_cast<std::uint8_t>(~kindTag);
  }
}

}  // namespace

// `step` may run several times, so a step has to undo or overwrite what its last attempt left.
// `name_` must be set before the first call, as the retry loop is given it.
template <typename Step>
IoCode RecordFile::step(Step step) {
  return retryStep(name_, step);
}

RecordFile::~RecordFile() {
  // close() leaves `file_` set when the header cannot be written; the second test then closes the
  // handle without it.
  if (file_) close();
  if (file_) file_->close();
}

void RecordFile::buildHeader(std::uint8_t* image, std::uint16_t recordSize,
                             std::int32_t firstFree, std::int32_t freeCount,
                             std::int32_t rootPage) {
  // The fields are laid out in a full 52-byte block first, because a data record may be shorter
  // than the layout. At the minimum size of 14 the copy ends just behind the record size at bytes
  // 12..13.
  std::uint8_t full[kHeaderFieldBytes] = {};
  storeInt32(full, firstFree);
  storeInt32(full + 4, freeCount);
  storeInt32(full + 8, rootPage);
  storeUint16(full + 12, recordSize);
  std::memcpy(full + 19, kSignature, kSignatureBytes);
  std::memset(image, 0, recordSize);
  std::memcpy(image, full, std::min<std::size_t>(recordSize, kHeaderFieldBytes));
}

IoCode RecordFile::checkRecordSize(std::uint16_t recordSize) const {
  // An index page must hold the whole 52-byte field block and has no upper limit here; the two
  // limits below are for data files.
  if (kind_ == RecordFileKind::index) return recordSize >= kHeaderFieldBytes ? kIoOk : kIoRecordTooSmall;
  if (recordSize > kMaxDataRecordSize) return kIoRecordTooLarge;
  if (recordSize < kMinDataRecordSize) return kIoRecordTooSmall;
  return kIoOk;
}

IoCode RecordFile::writeHeaderNow() {
  status_.begin();
  if (!file_) return status_.end(kIoBadHandle);
  return status_.end(writeHeader(firstFree_, freeCount_));
}

// The free list comes in as arguments, not from the members, so that a caller can put a new state
// on disk first and take it into memory only after the write succeeded. Root page, key count and
// tag come from the members.
IoCode RecordFile::writeHeader(std::int32_t firstFree, std::int32_t freeCount) {
  std::vector<std::uint8_t> image(recordSize_);
  buildHeader(image.data(), recordSize_, firstFree, freeCount, rootPage_);
  // With a key count of -1 the tag is left out too, and openWith() would not accept a tag without
  // a valid count.
  if (kind_ == RecordFileKind::index && keyCount_ >= 0 && recordSize_ >= kIndexHeaderEnd)
    putIndexFields(image.data(), keyCount_, kindTag_);
  return step([&]() -> IoCode {
    // The header counts as record 0 for the guard; a refusal returns before a byte is written.
    if (IoCode code = guard(0, 1)) return code;
    return file_->writeAt(0, image.data(), image.size());
  });
}

IoCode RecordFile::create(const std::string& name, std::uint16_t recordSize) {
  status_.begin();
  if (file_) close();
  // The old file is still open because its header could not be written; going on would drop its
  // state.
  if (file_) return status_.end(kIoBadHandle);
  name_ = name;
  std::unique_ptr<File> file;
  FileSystem& fs = fileSystem();
  // A file that is not there yet is made whole under a temporary name and
  // renamed into place, so that a crash never leaves a file without its
  // header. One that exists is emptied where it lies (it keeps its links
  // and mode); the store's marker covers that case.
  std::string temporary;
  const IoCode code = step([&]() -> IoCode {
    if (IoCode sizeCode = checkRecordSize(recordSize)) return sizeCode;
    // A repeated attempt starts from nothing: handle and temporary file of the last one go first,
    // and whether the target exists is asked anew.
    if (file) file->close();
    file.reset();
    if (!temporary.empty()) fs.remove(temporary);
    temporary.clear();
    const bool fresh = !fs.exists(name);
    if (fresh) {
      std::string directory = directoryOf(name);
      // A bare file name has no directory part. The temporary file must lie in the target's own
      // directory for the rename to stay within one volume.
      if (directory.empty()) directory = fs.currentDirectory();
      if (IoCode tempCode = fs.makeTempFile(directory, "WG", &temporary)) return tempCode;
      if (IoCode openCode = fs.open(temporary, OpenMode::readWrite, &file)) return openCode;
    } else if (IoCode createCode = fs.create(name, &file)) {
      return createCode;
    }
    std::vector<std::uint8_t> image(recordSize);
    buildHeader(image.data(), recordSize, -1, 0, 0);
    // The tag written here is the one held in `kindTag_`, so setKindTag() has to come before
    // create() for the first header to carry it.
    if (kind_ == RecordFileKind::index && recordSize >= kIndexHeaderEnd)
      putIndexFields(image.data(), 0, kindTag_);
    if (IoCode writeCode = file->writeAt(0, image.data(), image.size())) return writeCode;
    if (!fresh) return kIoOk;
    // The contents must reach the disk before the name does, or a crash could leave the final name
    // on an incomplete file.
    if (IoCode syncCode = file->sync()) return syncCode;
    if (IoCode renameCode = fs.rename(temporary, name)) return renameCode;
    // The temporary name is gone after the rename; clearing it keeps the cleanup below from trying
    // to remove it.
    temporary.clear();
    fs.syncDirectory(directoryOf(name));
    return kIoOk;
  });
  if (!temporary.empty()) fs.remove(temporary);
  if (code != kIoOk) {
    if (file) file->close();
    return status_.end(code);
  }
  file_ = std::move(file);
  readOnly_ = false;
  recordSize_ = recordSize;
  // The header alone counts as one record, so the first allocation hands out number 1.
  recordCount_ = 1;
  firstFree_ = -1;
  freeCount_ = 0;
  rootPage_ = 0;
  keyCount_ = kind_ == RecordFileKind::index ? 0 : -1;
  return status_.end(kIoOk);
}

IoCode RecordFile::open(const std::string& name, std::uint16_t recordSize) {
  return openWith(name, recordSize, false);
}

IoCode RecordFile::openReadOnly(const std::string& name, std::uint16_t recordSize) {
  return openWith(name, recordSize, true);
}

// Everything read goes into locals and reaches the members only after the whole step succeeded, so
// a repeated attempt cannot mix old and new values.
IoCode RecordFile::openWith(const std::string& name, std::uint16_t recordSize, bool readOnly) {
  status_.begin();
  if (file_) close();
  if (file_) return status_.end(kIoBadHandle);
  name_ = name;
  std::unique_ptr<File> file;
  std::int32_t firstFree = -1, freeCount = 0, rootPage = 0, recordCount = 0, keyCount = -1;
  int kindTag = 0;
  const IoCode code = step([&]() -> IoCode {
    if (file) file->close();
    file.reset();
    if (IoCode sizeCode = checkRecordSize(recordSize)) return sizeCode;
    if (IoCode openCode = fileSystem().open(
            name, readOnly ? OpenMode::read : OpenMode::readWrite, &file)) {
      return openCode;
    }
    std::uint8_t header[kIndexHeaderEnd] = {};
    const std::size_t wanted = std::min<std::size_t>(
        recordSize, kind_ == RecordFileKind::index ? kIndexHeaderEnd : kHeaderFieldBytes);
    if (IoCode readCode = file->readAt(0, header, wanted)) return readCode;
    std::uint64_t bytes = 0;
    if (IoCode sizeCode = file->size(&bytes)) return sizeCode;
    // From here on the file holds at least the header record, so the count below is 1 or more.
    if (bytes < recordSize) return kIoReadFault;
    // This must come before the truncation: cutting by a wrong record size would destroy good
    // records.
    if (loadUint16(header + 12) != recordSize) {
      return kind_ == RecordFileKind::index ? kIoPageSizeMismatch : kIoRecordSizeMismatch;
    }
    const std::uint64_t count = bytes / recordSize;
    // Example: 1000 bytes at record size 136 are 7 whole records (952 bytes) and 48 bytes of a
    // torn one, so the file is cut to 952. Index files are left at their length.
    if (kind_ == RecordFileKind::data && !readOnly && bytes % recordSize != 0) {
      if (IoCode cutCode = file->truncate(count * recordSize)) return cutCode;
    }
    recordCount = count > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(count);
    firstFree = loadInt32(header);
    freeCount = loadInt32(header + 4);
    rootPage = loadInt32(header + 8);
    const std::int32_t keys = loadInt32(header + kHeaderFieldBytes);
    keyCount = wanted == kIndexHeaderEnd && keys >= 0 &&
                       loadInt32(header + kHeaderFieldBytes + 4) == ~keys
                   ? keys
                   : -1;
    // The cast is needed because ~ works on int: for tag 3 it gives 0xFFFFFFFC, which would not
    // equal the stored byte 0xFC.
    kindTag = keyCount >= 0 && header[kKindTagAt] != 0 &&
                      header[kKindTagAt + 1] == static_cast<std::uint8_t>(~header[kKindTagAt])
                  ? header[kKindTagAt]
                  : 0;
    return kIoOk;
  });
  if (code != kIoOk) {
    if (file) file->close();
    return status_.end(code);
  }
  file_ = std::move(file);
  readOnly_ = readOnly;
  recordSize_ = recordSize;
  recordCount_ = recordCount;
  firstFree_ = firstFree;
  freeCount_ = freeCount;
  rootPage_ = rootPage;
  keyCount_ = keyCount;
  kindTag_ = kindTag;
  return status_.end(kIoOk);
}

IoCode RecordFile::close() {
  status_.begin();
  if (!file_) return status_.end(kIoOk);
  if (readOnly_) {
    file_->close();
    file_.reset();
    return status_.end(kIoOk);
  }
  if (IoCode code = writeHeader(firstFree_, freeCount_)) return status_.end(code);
  // The header is on disk by now, so the handle is given up even when closing reports an error;
  // the caller gets the code but the file counts as closed.
  const IoCode code = step([&] { return file_->close(); });
  file_.reset();
  return status_.end(code);
}

void RecordFile::abandon() {
  if (file_) file_->close();
  file_.reset();
}

IoCode RecordFile::readRecord(std::int32_t number, void* buffer) {
  status_.begin();
  return status_.end(step([&]() -> IoCode {
    if (!file_) return kIoBadHandle;
    if (!isRecordNumber(number)) return kIoReadFault;
    // The cast comes before the multiplication because 32-bit arithmetic would overflow past 2 GB,
    // with 136-byte records at about 15.8 million.
    return file_->readAt(static_cast<std::uint64_t>(number) * recordSize_, buffer, recordSize_);
  }));
}

IoCode RecordFile::readRecords(std::int32_t first, std::int32_t count, void* buffer) {
  status_.begin();
  return status_.end(step([&]() -> IoCode {
    if (!file_) return kIoBadHandle;
    // Subtracting avoids the overflow that first + count could have. With a record count of 10 and
    // first = 8, at most two records (8 and 9) may be read.
    if (count < 1 || !isRecordNumber(first) || count > recordCount_ - first) return kIoReadFault;
    return file_->readAt(static_cast<std::uint64_t>(first) * recordSize_, buffer,
                         static_cast<std::size_t>(count) * recordSize_);
  }));
}

IoCode RecordFile::writeRecord(std::int32_t number, const void* buffer) {
  status_.begin();
  return status_.end(step([&]() -> IoCode {
    if (!file_) return kIoBadHandle;
    if (!isRecordNumber(number)) return kIoWriteFault;
    if (IoCode code = guard(number, 1)) return code;
    return file_->writeAt(static_cast<std::uint64_t>(number) * recordSize_, buffer, recordSize_);
  }));
}

IoCode RecordFile::appendRecords(std::int32_t count, const void* buffer) {
  status_.begin();
  const IoCode code = step([&]() -> IoCode {
    if (!file_) return kIoBadHandle;
    // Keeps the record count within 32 bits. With a count of 5, appending 3 writes records 5..7
    // and makes it 8.
    if (count < 1 || count > 0x7fffffff - recordCount_) return kIoWriteFault;
    if (IoCode code = guard(recordCount_, count)) return code;
    return file_->writeAt(static_cast<std::uint64_t>(recordCount_) * recordSize_, buffer,
                          static_cast<std::size_t>(count) * recordSize_);
  });
  if (code == kIoOk) recordCount_ += count;
  return status_.end(code);
}

IoCode RecordFile::allocate(std::int32_t* number) {
  status_.begin();
  // A step that does nothing but fail sends the error through the same retry loop as a real file
  // step.
  if (!file_) return status_.end(step([] { return kIoBadHandle; }));
  if (firstFree_ != -1) {
    std::int32_t next = 0;
    bool broken = false;
    IoCode code = step([&]() -> IoCode {
      broken = !isRecordNumber(firstFree_);
      // A data file leaves the step with kIoOk so that no retry question appears; `broken` then
      // leads to giving the list up below.
      if (broken) return kind_ == RecordFileKind::data ? kIoOk : kIoDamagedFile;
      std::uint8_t link[kLinkBytes];
      if (IoCode readCode = file_->readAt(static_cast<std::uint64_t>(firstFree_) * recordSize_,
                                          link, kLinkBytes)) {
        return readCode;
      }
      next = loadInt32(link);
      // A link of 0 is the status of a record in use: the list is stale.
      broken = next == firstFree_ || (next != -1 && !isRecordNumber(next));
      return broken && kind_ == RecordFileKind::index ? kIoDamagedFile : kIoOk;
    });
    if (code != kIoOk) return status_.end(code);
    if (!broken) {
      // The link decides, not the stored count: -1 means the list is now empty, and another link
      // means at least one record is left even if the count had run down too far.
      const std::int32_t freeCount = next == -1 ? 0 : std::max(freeCount_ - 1, 1);
      if (kind_ == RecordFileKind::data) {
        // If this write fails, `firstFree_` is unchanged and the record stays on the list.
        if (IoCode headerCode = writeHeader(next, freeCount)) return status_.end(headerCode);
      }
      *number = firstFree_;
      firstFree_ = next;
      freeCount_ = freeCount;
      return status_.end(kIoOk);
    }
    // A data file whose free list is damaged gives it up rather than hand
    // out a record that may be in use; the records on it stay absent until
    // the file is packed.
    if (IoCode headerCode = writeHeader(-1, 0)) return status_.end(headerCode);
    // The request is still met: control falls through to a number behind the end.
    firstFree_ = -1;
    freeCount_ = 0;
  }
  if (recordCount_ == 0x7fffffff) return status_.end(step([] { return kIoWriteFault; }));
  *number = recordCount_++;
  return status_.end(kIoOk);
}

IoCode RecordFile::addRecord(const void* buffer, std::int32_t* number) {
  // Tells afterwards where the number came from: allocate() raises the record count only when it
  // takes one from behind the end.
  const std::int32_t countBefore = recordCount_;
  std::int32_t allocated = 0;
  if (IoCode code = allocate(&allocated)) return code;
  if (IoCode code = writeRecord(allocated, buffer)) {
    if (recordCount_ == countBefore + 1) --recordCount_;
    return code;
  }
  *number = allocated;
  return status_.end(kIoOk);
}

IoCode RecordFile::freeRecord(std::int32_t number) {
  status_.begin();
  IoCode code = step([&]() -> IoCode {
    if (!file_) return kIoBadHandle;
    if (!isRecordNumber(number)) return kIoWriteFault;
    const std::uint64_t offset = static_cast<std::uint64_t>(number) * recordSize_;
    std::uint8_t link[kLinkBytes];
    if (kind_ == RecordFileKind::data) {
      if (IoCode readCode = file_->readAt(offset, link, kLinkBytes)) return readCode;
      // A data record in use starts with 0, while a free one starts with its link, -1 or a record
      // number from 1 up. A non-zero value therefore shows that the record is already free.
      if (loadInt32(link) != 0) return kIoDamagedFile;
    }
    // The whole record, so that a record appended but never written (an
    // index page split off and merged away in the cache) lies inside the
    // file's length.
    std::vector<std::uint8_t> image(recordSize_, 0);
    // Example: with 7 on top, freeing 4 writes 7 into record 4 and makes 4 the top; allocate()
    // then hands out 4 and after it 7.
    storeInt32(image.data(), firstFree_);
    if (IoCode code = guard(number, 1)) return code;
    return file_->writeAt(offset, image.data(), image.size());
  });
  // The record goes first: a crash between the two writes leaves it absent and off the list,
  // whereas the reverse order would leave the header naming a record still in use.
  if (code == kIoOk && kind_ == RecordFileKind::data) code = writeHeader(number, freeCount_ + 1);
  if (code != kIoOk) return status_.end(code);
  firstFree_ = number;
  ++freeCount_;
  return status_.end(kIoOk);
}

// Changes memory only; root page, key count and the file itself are not touched.
void RecordFile::restoreAllocationState(const AllocationState& state) {
  firstFree_ = state.firstFree;
  freeCount_ = state.freeCount;
  recordCount_ = state.recordCount;
}

IoCode RecordFile::repairFreeList(const std::vector<std::int32_t>& freeNumbers) {
  status_.begin();
  if (!file_) return status_.end(step([] { return kIoBadHandle; }));
  // Walk the list as it lies: it must hand out exactly `freeNumbers`.
  bool sound = freeCount_ == static_cast<std::int32_t>(freeNumbers.size());
  // A wrong count already settles the matter, so the walk and its table of expected records are
  // spared.
  if (sound) {
    std::vector<bool> expected(static_cast<std::size_t>(recordCount_), false);
    for (std::int32_t n : freeNumbers) {
      if (isRecordNumber(n)) expected[static_cast<std::size_t>(n)] = true;
    }
    std::int32_t current = firstFree_;
    std::size_t seen = 0;
    while (sound && current != -1) {
      // The range test must come first, as it protects the index into `expected`.
      if (!isRecordNumber(current) || !expected[static_cast<std::size_t>(current)] ||
          ++seen > freeNumbers.size()) {
        sound = false;
        break;
      }
      // Clearing the mark makes a second visit fail, so a cycle such as 4, 7, 4 ends at the third
      // step.
      expected[static_cast<std::size_t>(current)] = false;
      std::uint8_t link[kLinkBytes];
      const IoCode code = step([&] {
        return file_->readAt(static_cast<std::uint64_t>(current) * recordSize_, link, kLinkBytes);
      });
      if (code != kIoOk) return status_.end(code);
      current = loadInt32(link);
    }
    // Catches a list that ends too early: with 4 and 7 expected, 7 followed by -1 has seen only
    // one.
    sound = sound && seen == freeNumbers.size();
  }
  if (sound) return status_.end(kIoOk);

  // Stack the free records anew, the highest on top.
  std::int32_t below = -1;
  // Example: for 4 and 7, record 4 gets -1, record 7 gets 4, and the header then names 7. Only the
  // first four bytes of each record change.
  for (std::int32_t n : freeNumbers) {
    if (!isRecordNumber(n)) continue;
    std::uint8_t link[kLinkBytes];
    storeInt32(link, below);
    const IoCode code = step([&]() -> IoCode {
      if (IoCode guarded = guard(n, 1)) return guarded;
      return file_->writeAt(static_cast<std::uint64_t>(n) * recordSize_, link, kLinkBytes);
    });
    if (code != kIoOk) return status_.end(code);
    below = n;
  }
  const std::int32_t count = static_cast<std::int32_t>(freeNumbers.size());
  // The header comes last, so that it does not name the new top before the links below it are
  // written.
  if (IoCode code = writeHeader(below, count)) return status_.end(code);
  firstFree_ = below;
  freeCount_ = count;
  return status_.end(kIoOk);
}
