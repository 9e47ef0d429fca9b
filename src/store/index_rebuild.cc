#include "store/index_rebuild.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/file_system.h"
#include "common/prompts.h"
#include "store/appointment_keys.h"
#include "store/appointment_record.h"
#include "store/byte_order.h"

namespace {

constexpr std::size_t kRecordsPerRead = 480;  // about 64 KB a read

// Key bytes compare as unsigned big-endian numbers; equal keys by record
// reference.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::uint16_t u16(std::int16_t v) { return static_cast<std::uint16_t>(v); }

bool dateOrder(const KeySource& a, const KeySource& b) {
  if (a.date != b.date) return u32(a.date) < u32(b.date);
  if (a.startTime != b.startTime) return u16(a.startTime) < u16(b.startTime);
  if (a.department != b.department) return u16(a.department) < u16(b.department);
  if (a.area != b.area) return u16(a.area) < u16(b.area);
  return a.recordNumber < b.recordNumber;
}

bool departmentOrder(const KeySource& a, const KeySource& b) {
  if (a.department != b.department) return u16(a.department) < u16(b.department);
  if (a.date != b.date) return u32(a.date) < u32(b.date);
  if (a.startTime != b.startTime) return u16(a.startTime) < u16(b.startTime);
  if (a.area != b.area) return u16(a.area) < u16(b.area);
  return a.recordNumber < b.recordNumber;
}

bool areaOrder(const KeySource& a, const KeySource& b) {
  if (a.area != b.area) return u16(a.area) < u16(b.area);
  if (a.date != b.date) return u32(a.date) < u32(b.date);
  if (a.startTime != b.startTime) return u16(a.startTime) < u16(b.startTime);
  if (a.department != b.department) return u16(a.department) < u16(b.department);
  return a.recordNumber < b.recordNumber;
}

}  // namespace

IndexKey keyOfSource(IndexKind kind, const KeySource& s) {
  switch (kind) {
    case IndexKind::department: return shortFirstKey(s.department, s.date, s.startTime, s.area);
    case IndexKind::area: return shortFirstKey(s.area, s.date, s.startTime, s.department);
    case IndexKind::date: break;
  }
  return longFirstKey(s.date, s.startTime, s.department, s.area);
}

KeySource keySourceOf(const std::uint8_t* image, std::int32_t recordNumber) {
  return KeySource{loadInt32(image + 109), loadInt16(image + 113), loadInt16(image + 4),
                   loadInt16(image + 6), recordNumber};
}

bool collectKeySources(RecordFile& data, std::vector<KeySource>* sources) {
  return collectKeySources(data.name(), data.recordCount(), sources);
}

bool collectKeySources(const std::string& path, std::int32_t count,
                       std::vector<KeySource>* sources) {
  sources->clear();
  const std::size_t size = AppointmentRecord::kSize;
  try {
    sources->reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
    // Whole runs of records at a time through a handle of our own; the
    // record file reads one record per call.
    std::unique_ptr<File> file;
    if (retryStep(path, [&] { return fileSystem().open(path, OpenMode::read, &file); }) !=
        kIoOk) {
      return false;
    }
    std::vector<std::uint8_t> buffer(kRecordsPerRead * size);
    for (std::int32_t first = 1; first < count;) {
      const std::size_t n =
          std::min<std::size_t>(kRecordsPerRead, static_cast<std::size_t>(count - first));
      if (retryStep(path, [&] {
            return file->readAt(static_cast<std::uint64_t>(first) * size, buffer.data(), n * size);
          }) != kIoOk) {
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* image = buffer.data() + i * size;
        if (loadInt32(image) == 0) {
          sources->push_back(keySourceOf(image, first + static_cast<std::int32_t>(i)));
        }
      }
      first += static_cast<std::int32_t>(n);
    }
    file->close();
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  return true;
}

bool fillIndex(IndexFile& index, IndexKind kind, std::vector<KeySource>* sources) {
  switch (kind) {
    case IndexKind::date: std::sort(sources->begin(), sources->end(), dateOrder); break;
    case IndexKind::department: std::sort(sources->begin(), sources->end(), departmentOrder); break;
    case IndexKind::area: std::sort(sources->begin(), sources->end(), areaOrder); break;
  }
  for (const KeySource& s : *sources) {
    if (index.insertKey(s.recordNumber, keyOfSource(kind, s)) != kIoOk) return false;
  }
  return true;
}
