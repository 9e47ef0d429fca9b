// Little-endian integer access to the byte images of the data files.
//
// Every integer in LUMO.TER and the index files is little-endian, whatever
// the host; only index keys are big-endian (they are built by the store).
// The program's own binary files beside the store (LUMOUID.IDX, the sync's
// LUMOSYNC.IDX and LUMOSYNC.REC) are little-endian too.
#pragma once

#include <cstdint>
#include <string>

inline std::int16_t loadInt16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline std::uint16_t loadUint16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int32_t loadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                   (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}

inline void storeInt16(std::uint8_t* p, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void storeUint16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void storeInt32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t loadUint32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(loadInt32(p));
}

inline std::uint64_t loadUint64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(loadUint32(p)) |
         static_cast<std::uint64_t>(loadUint32(p + 4)) << 32;
}

inline void storeUint32(std::uint8_t* p, std::uint32_t value) {
  storeInt32(p, static_cast<std::int32_t>(value));
}

inline void storeUint64(std::uint8_t* p, std::uint64_t value) {
  storeUint32(p, static_cast<std::uint32_t>(value));
  storeUint32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

inline void appendUint32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void appendUint64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
