// The run-wise pass over LUMO.TER.
#include "store/appointment_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/codepage.h"
#include "common/character_set.h"
#include "store/appointment_store.h"

namespace {

// A pass that looks at a field or two of most records is bound by the
// system calls and copies: 1 MB per read.
constexpr std::int32_t kImagesPerRead = 7710;

}  // namespace

bool scanAppointments(AppointmentStore& store,
                      const std::function<bool(const Appointment&)>& visit) {
  if (!store.dataFile().isOpen()) return false;
  return store.forEachRecord(visit);
}

// Converts each used record into one reused Appointment. When a read fails, `*next` still equals
// `first`, so the same stretch can be asked for again.
bool scanAppointmentStretch(AppointmentStore& store, std::int32_t first, std::int32_t count,
                            const std::function<void(const Appointment&)>& visit,
                            std::int32_t* next) {
  RecordFile& file = store.dataFile();
  *next = first;
  // The loop steps through the buffer by kSize, so the file's records must have that size.
  if (!file.isOpen() || file.recordSize() != AppointmentRecord::kSize) return false;
  // Exclusive end, summed in 64 bits so that a large `count` cannot overflow. With first 1, count
  // 500 and a record count of 301, records 1 to 300 are read and `*next` becomes -1.
  const std::int32_t end = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{first} + count, file.recordCount()));
  const bool convert = storedCharacterSet() == CharacterSet::ascii;
  const std::size_t size = AppointmentRecord::kSize;
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min(kImagesPerRead, std::max(end - first, 0))) * size);
  Appointment a;
  // Appointments are numbered from 1, so a stretch starting at 0 skips that slot.
  for (std::int32_t at = std::max(first, 1); at < end;) {
    const std::int32_t n = std::min(kImagesPerRead, end - at);
    if (file.readRecords(at, n, buffer.data()) != kIoOk) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      a.recordNumber = at + i;
      a.record.read(buffer.data() + static_cast<std::size_t>(i) * size);
      if (a.record.status != 0) continue;
      if (convert && a.record.textLength > 0)
        oemToAnsiInPlace(a.record.text, static_cast<std::size_t>(a.record.usableTextLength()));
      // The next record overwrites `a`; a visitor must copy what it keeps.
      visit(a);
    }
    at += n;
  }
  *next = end >= file.recordCount() ? -1 : std::max(end, first);
  return true;
}

// A visitor's false ends the pass early but still returns true; false means no open file or a
// failed read.
bool scanRecordImages(AppointmentStore& store,
                      const std::function<bool(std::int32_t recordNumber,
                                               const std::uint8_t* image)>& visit) {
  RecordFile& file = store.dataFile();
  if (!file.isOpen()) return false;
  const std::int32_t count = file.recordCount();
  const std::size_t size = AppointmentRecord::kSize;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kImagesPerRead) * size);
  // With a count of 10001 the runs are 7710 and 2290 records.
  for (std::int32_t first = 1; first < count;) {
    const std::int32_t n = std::min(kImagesPerRead, count - first);
    if (file.readRecords(first, n, buffer.data()) != kIoOk) return false;
    // The image pointer is good only during the call, as the next run reuses the buffer.
    for (std::int32_t i = 0; i < n; ++i)
      if (!visit(first + i, buffer.data() + static_cast<std::size_t>(i) * size)) return true;
    first += n;
  }
  return true;
}
