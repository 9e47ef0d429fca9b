// The digests of LUMO.TER's records as they lie in the file
// (AppointmentStore::recordDigests): read in runs of records as the full
// scan reads them and hashed in four lanes of eight bytes, so that looking
// at every record of a large store costs little more than reading it.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/prompts.h"
#include "store/appointment_store.h"

namespace {

constexpr std::int32_t kDigestRecordsPerRead = 960;  // about 128 KB

std::uint64_t word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Each lane's step is a bijection of its state for a given word, so a
// change confined to one lane always changes the digest. The values are
// kept in LUMOSYNC.REC, whose version names this function.
template <int kShift>
std::uint64_t step(std::uint64_t lane, std::uint64_t w) {
  lane = (lane ^ w) * 0xBF58476D1CE4E5B9ull;
  return lane ^ (lane >> kShift);
}

std::uint64_t digestOf(const std::uint8_t* p, std::size_t size) {
  // Four scalar lanes: the machine runs their multiplies side by side.
  // Each lane shifts by its own amount, which keeps the compiler from
  // pairing them into vector steps (SSE2 has no 64-bit multiply, and its
  // stand-in for one is slower than the scalar lanes).
  std::uint64_t a = 0x9E3779B97F4A7C15ull ^ size, b = 0xC2B2AE3D27D4EB4Full,
                c = 0x165667B19E3779F9ull, d = 0x27D4EB2F165667C5ull;
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    a = step<29>(a, word(p + i));
    b = step<31>(b, word(p + i + 8));
    c = step<27>(c, word(p + i + 16));
    d = step<33>(d, word(p + i + 24));
  }
  std::uint64_t tail[4] = {0, 0, 0, 0};
  std::memcpy(tail, p + i, size - i);
  std::uint64_t h = mix(a ^ tail[0]);
  h = (h << 17 | h >> 47) ^ mix(b ^ tail[1]);
  h = (h << 17 | h >> 47) ^ mix(c ^ tail[2]);
  h = (h << 17 | h >> 47) ^ mix(d ^ tail[3]);
  h = mix(h);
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
