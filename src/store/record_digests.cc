// The digests of LUMO.TER's records as they lie in the file
// (AppointmentStore::recordDigests): read in runs of records as the full
// scan reads them, hashed eight bytes at a time, so that looking at a
// million records costs about as much as reading them.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/byte_digest.h"
#include "common/prompts.h"
#include "store/appointment_store.h"

namespace {

constexpr std::int32_t kDigestRecordsPerRead = 960;  // about 128 KB

std::uint64_t digestOf(const std::uint8_t* p, std::size_t size) {
  const std::uint64_t h = bytesDigest(p, size);
  return h == 0 ? 1 : h;  // 0 stands for "no digest" with the callers
}

}  // namespace

bool AppointmentStore::recordDigests(std::vector<std::uint64_t>* digests) {
  digests->clear();
  if (!data_.isOpen()) return true;
  const std::size_t size = data_.recordSize();
  const std::int32_t count = data_.recordCount();
  std::vector<std::uint8_t> buffer;
  try {
    digests->resize(static_cast<std::size_t>(std::max<std::int32_t>(count, 1)), 0);
    buffer.resize(static_cast<std::size_t>(kDigestRecordsPerRead) * size);
  } catch (const std::bad_alloc&) {
    showOutOfMemory();
    return false;
  }
  for (std::int32_t first = 1; first < count;) {
    const std::int32_t n = std::min(kDigestRecordsPerRead, count - first);
    if (data_.readRecords(first, n, buffer.data()) != kIoOk) return false;
    for (std::int32_t i = 0; i < n; ++i)
      (*digests)[static_cast<std::size_t>(first + i)] =
          digestOf(buffer.data() + static_cast<std::size_t>(i) * size, size);
    first += n;
  }
  return true;
}
