/*
 * Mixes a buffer into a 64-bit digest, eight bytes at a time in native byte order.
 */
#include "common/byte_digest.h"

#include <cstring>

std::uint64_t bytesDigest(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h ^= w;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  // Ten bytes leave two here, zero-padded; the size in the seed separates padding from real zeros.
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, size - i);
  h ^= tail;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}
