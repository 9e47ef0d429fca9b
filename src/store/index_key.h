// The key of an index file: a length byte and up to 10 bytes.
//
// Keys compare byte by byte as unsigned values; when one is a prefix of the
// other, the shorter is smaller. The in-memory form is the 11-byte form the
// index pages store (length byte first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct IndexKey {
  static constexpr int kMaxLength = 10;

  std::uint8_t length = 0;
  std::uint8_t bytes[kMaxLength] = {};

  // A key of `count` bytes, cut to 10.
  static IndexKey of(const void* data, std::size_t count) {
    IndexKey key;
    key.length = static_cast<std::uint8_t>(count > kMaxLength ? kMaxLength : count);
    std::memcpy(key.bytes, data, key.length);
    return key;
  }
  // The key cut to `maxLength` bytes.
  IndexKey cut(int maxLength) const {
    IndexKey key = *this;
    if (key.length > maxLength) key.length = static_cast<std::uint8_t>(maxLength);
    return key;
  }
};

// The first 8 key bytes as one number, high byte first.
inline std::uint64_t loadKeyPrefix(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

// Negative, 0 or positive as a is below, equal to or above b. Lengths above
// 10 count as 10.
inline int compareKeyBytes(const std::uint8_t* a, int aLength, const std::uint8_t* b,
                           int bLength) {
  if (aLength == 10 && bLength == 10) {
    // Every key of the store is 10 bytes long, and the binary search of a
    // page compares little else: two big-endian loads order the bytes as
    // memcmp would, without the library call.
    const std::uint64_t a8 = loadKeyPrefix(a);
    const std::uint64_t b8 = loadKeyPrefix(b);
    if (a8 != b8) return a8 < b8 ? -1 : 1;
    const int a2 = (a[8] << 8) | a[9];
    const int b2 = (b[8] << 8) | b[9];
    return a2 - b2;
  }
  const int n = aLength < bLength ? aLength : bLength;
  const int c = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
  if (c != 0) return c;
  return aLength - bLength;
}

inline int compareKeys(const IndexKey& a, const IndexKey& b) {
  const int aLength = a.length > IndexKey::kMaxLength ? IndexKey::kMaxLength : a.length;
  const int bLength = b.length > IndexKey::kMaxLength ? IndexKey::kMaxLength : b.length;
  return compareKeyBytes(a.bytes, aLength, b.bytes, bLength);
}

inline bool operator==(const IndexKey& a, const IndexKey& b) { return compareKeys(a, b) == 0; }
inline bool operator!=(const IndexKey& a, const IndexKey& b) { return compareKeys(a, b) != 0; }
