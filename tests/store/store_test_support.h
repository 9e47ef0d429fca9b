// Small helpers shared by the tests of the record and index files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "store/index_key.h"

// A 10-byte key whose first four bytes are `value`, high byte first, as the
// store builds its keys.
inline IndexKey testKey(std::uint32_t value, std::uint8_t tail = 0) {
  // The value goes in high byte first, so byte-wise comparison of two keys orders them as the
  // numbers do; testKey(258) begins 0, 0, 1, 2. A different tail gives distinct keys for the same
  // value.
  std::uint8_t bytes[10] = {static_cast<std::uint8_t>(value >> 24),
                            static_cast<std::uint8_t>(value >> 16),
                            static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value),
                            tail, tail, tail, tail, tail, tail};
  return IndexKey::of(bytes, 10);
}

// Inverse of testKey for the value alone: the tail bytes are ignored, so keys that differ only
// there give the same number.
inline std::uint32_t testKeyValue(const IndexKey& key) {
  return (std::uint32_t(key.bytes[0]) << 24) | (std::uint32_t(key.bytes[1]) << 16) |
         (std::uint32_t(key.bytes[2]) << 8) | std::uint32_t(key.bytes[3]);
}

// An empty vector stands for a failed read as well as for an empty file.
inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::string contents;
  PosixFileSystem posix;
  ScopedFileSystem scope(posix);
  if (readWholeFile(path, &contents) != kIoOk) return {};
  return std::vector<std::uint8_t>(contents.begin(), contents.end());
}

// When create fails, nothing is written and the caller is not told.
inline void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  PosixFileSystem posix;
  std::unique_ptr<File> file;
  if (posix.create(path, &file) == kIoOk) {
    file->writeAt(0, bytes.data(), bytes.size());
    file->close();
  }
}

// Low byte first, the opposite of the keys: 0x10 0x27 0 0 reads as 10000. offset + 3 must lie
// inside the vector.
inline std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(std::uint32_t(bytes[offset]) |
                                   (std::uint32_t(bytes[offset + 1]) << 8) |
                                   (std::uint32_t(bytes[offset + 2]) << 16) |
                                   (std::uint32_t(bytes[offset + 3]) << 24));
}

// Overwrites four existing bytes and never grows the vector; -2 becomes FE FF FF FF.
inline void putInt32At(std::vector<std::uint8_t>* bytes, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
