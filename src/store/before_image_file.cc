// Writing, checking and playing back the before-image file.
#include "store/before_image_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/byte_order.h"
#include "store/engine_status.h"

namespace {

constexpr std::uint8_t kSignature[8] = {'L', 'U', 'M', 'O', 'V', 'O', 'R', 0x1A};
constexpr std::size_t kFixedBytes = 32;
constexpr std::size_t kStateOffset = 8;
// Entries per read while checking or playing back: about 64 KB.
constexpr std::size_t kEntriesPerRead = 450;

std::uint32_t checksum(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

std::size_t entryBytes(std::uint16_t recordSize) { return 4u + recordSize + 4u; }

}  // namespace

IoCode BeforeImageFile::begin(const std::string& path, const std::string& dataPath, File& data,
                              std::uint16_t recordSize) {
  close();
  std::uint64_t dataLength = 0;
  if (IoCode code = data.size(&dataLength)) return code;
  FileSystem& fs = fileSystem();
  std::unique_ptr<File> file;
  if (IoCode code = fs.create(path, &file)) return code;
  // The old records are as private as the file they come from.
  fs.copyAttributes(dataPath, path);
  std::uint8_t fixed[kFixedBytes] = {};
  std::memcpy(fixed, kSignature, sizeof kSignature);
  storeUint32(fixed + 12, recordSize);
  storeUint64(fixed + 16, dataLength);
  IoCode code = file->writeAt(0, fixed, sizeof fixed);
  if (code == kIoOk) {
    file_ = std::move(file);
    recordSize_ = recordSize;
    oldRecordCount_ = static_cast<std::int32_t>(dataLength / recordSize);
    length_ = kFixedBytes;
    kept_.clear();
    // The header record is kept at once; then the file is made durable
    // with its name before LUMO.TER is touched.
    code = beforeWrite(data, 0, 1);
  }
  if (code == kIoOk) code = fs.syncDirectory(directoryOf(path));
  if (code != kIoOk) {
    if (file_) file_->close();
    else file->close();
    file_.reset();
    fs.remove(path);
  }
  return code;
}

IoCode BeforeImageFile::beforeWrite(File& data, std::int32_t first, std::int32_t count) {
  if (!file_) return kIoOk;
  // Records behind the old end need nothing: cutting the file back
  // removes them.
  const std::int64_t end =
      std::min<std::int64_t>(static_cast<std::int64_t>(first) + count, oldRecordCount_);
  std::vector<std::uint8_t> entries;
  std::vector<std::int32_t> taken;
  const std::size_t size = entryBytes(recordSize_);
  for (std::int64_t at64 = std::max(first, 0); at64 < end; ++at64) {
    const std::int32_t n = static_cast<std::int32_t>(at64);
    if (kept_.count(n)) continue;
    const std::size_t at = entries.size();
    entries.resize(at + size);
    std::uint8_t* entry = entries.data() + at;
    storeInt32(entry, n);
    if (IoCode code =
            data.readAt(static_cast<std::uint64_t>(n) * recordSize_, entry + 4, recordSize_)) {
      return code;
    }
    storeUint32(entry + 4 + recordSize_, checksum(entry, 4u + recordSize_));
    taken.push_back(n);
  }
  if (entries.empty()) return kIoOk;
  if (IoCode code = file_->writeAt(length_, entries.data(), entries.size())) return code;
  // Durable before the record it keeps is overwritten.
  if (IoCode code = file_->sync()) return code;
  length_ += entries.size();
  kept_.insert(taken.begin(), taken.end());
  return kIoOk;
}

IoCode BeforeImageFile::markUndo() {
  if (!file_) return kIoBadHandle;
  std::uint8_t state[4];
  storeUint32(state, 1);
  if (IoCode code = file_->writeAt(kStateOffset, state, sizeof state)) return code;
  return file_->sync();
}

void BeforeImageFile::close() {
  if (file_) file_->close();
  file_.reset();
  kept_.clear();
}

IoCode readBeforeImageInfo(File& images, BeforeImageInfo* info) {
  std::uint8_t fixed[kFixedBytes];
  std::size_t got = 0;
  if (IoCode code = images.readSomeAt(0, fixed, sizeof fixed, &got)) return code;
  std::uint64_t total = 0;
  if (IoCode code = images.size(&total)) return code;
  // The fixed part and the header's entry are written before LUMO.TER is
  // first touched; a file cut before that is empty.
  info->empty = got < sizeof fixed;
  if (info->empty) return kIoOk;
  if (std::memcmp(fixed, kSignature, sizeof kSignature) != 0)
    return kIoDamagedFile;
  const std::uint32_t state = loadUint32(fixed + kStateOffset);
  const std::uint32_t recordSize = loadUint32(fixed + 12);
  if (state > 1 || recordSize < 14 || recordSize > 136) return kIoDamagedFile;
  info->undo = state == 1;
  info->recordSize = static_cast<std::uint16_t>(recordSize);
  info->oldLength = loadUint64(fixed + 16);
  if (info->oldLength < recordSize || info->oldLength % recordSize != 0) return kIoDamagedFile;
  info->empty = total < kFixedBytes + entryBytes(info->recordSize);
  return kIoOk;
}

namespace {

// Calls `apply` for each sound entry in file order; an entry cut short or
// failing its checksum ends the entries when it is the last, and is damage
// otherwise.
template <typename Apply>
IoCode forEachEntry(File& images, const BeforeImageInfo& info, Apply apply) {
  const std::size_t size = entryBytes(info.recordSize);
  std::vector<std::uint8_t> buffer(kEntriesPerRead * size);
  const std::int64_t oldCount = static_cast<std::int64_t>(info.oldLength / info.recordSize);
  std::uint64_t total = 0;
  if (IoCode code = images.size(&total)) return code;
  for (std::uint64_t at = kFixedBytes; at < total;) {
    std::size_t got = 0;
    if (IoCode code = images.readSomeAt(at, buffer.data(), buffer.size(), &got)) return code;
    if (got == 0) break;
    const std::size_t whole = got / size;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::uint8_t* entry = buffer.data() + i * size;
      const std::int32_t number = loadInt32(entry);
      const bool sound = loadUint32(entry + 4 + info.recordSize) ==
                             checksum(entry, 4u + info.recordSize) &&
                         number >= 0 && number < oldCount;
      if (!sound) return at + (i + 1) * size >= total ? kIoOk : kIoDamagedFile;
      if (IoCode code = apply(number, entry + 4)) return code;
    }
    if (whole == 0) break;  // a piece of an entry at the end
    at += whole * size;
  }
  return kIoOk;
}

}  // namespace

IoCode checkBeforeImages(File& images, BeforeImageInfo* info) {
  if (IoCode code = readBeforeImageInfo(images, info)) return code;
  if (info->empty) return kIoOk;
  bool header = false;
  const IoCode code = forEachEntry(images, *info, [&](std::int32_t number, const std::uint8_t*) {
    header = header || number == 0;
    return kIoOk;
  });
  if (code != kIoOk) return code;
  return header ? kIoOk : kIoDamagedFile;
}

IoCode playBackBeforeImages(File& images, File& target) {
  // Checked whole before the first write, so that damage leaves the target
  // as it was.
  BeforeImageInfo info;
  if (IoCode code = checkBeforeImages(images, &info)) return code;
  if (info.empty) return kIoOk;
  // A record's first entry holds what it had before the run; a later one
  // (there should be none) would hold a state within the run.
  std::vector<bool> done(static_cast<std::size_t>(info.oldLength / info.recordSize), false);
  const IoCode code = forEachEntry(images, info, [&](std::int32_t number, const std::uint8_t* bytes) {
    if (done[static_cast<std::size_t>(number)]) return kIoOk;
    done[static_cast<std::size_t>(number)] = true;
    return target.writeAt(static_cast<std::uint64_t>(number) * info.recordSize, bytes,
                          info.recordSize);
  });
  if (code != kIoOk) return code;
  if (IoCode cut = target.truncate(info.oldLength)) return cut;
  return target.sync();
}
