// The keys the store puts into its three index files.
//
// Every key is 10 bytes, each component big-endian (high byte first) so that
// byte order equals numeric order for non-negative values; a start time of
// -1 becomes FF FF and sorts after every time.
//   index        file          key bytes
//   dateIndex    LUMODAT.IDX   date (4), startTime (2), department (2), area (2)
//   department   LUMOABT.IDX   department (2), date (4), startTime (2), area (2)
//   areaIndex    LUMOBER.IDX   area (2), date (4), startTime (2), department (2)
// The record reference of each key is the appointment's record number.
#pragma once

#include <cstdint>

#include "store/appointment_record.h"
#include "store/index_key.h"

// The store's three indexes, each keyed as the functions below build keys.
enum class IndexKind { date, department, area };

constexpr int kStoreKeyLength = 10;

inline void longKeyPart(std::int32_t value, std::uint8_t* out) {
  const auto v = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

inline void shortKeyPart(std::int16_t value, std::uint8_t* out) {
  const auto v = static_cast<std::uint16_t>(value);
  out[0] = static_cast<std::uint8_t>(v >> 8);
  out[1] = static_cast<std::uint8_t>(v);
}

inline std::int16_t shortFromKeyPart(const std::uint8_t* in) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((in[0] << 8) | in[1]));
}

inline std::int32_t longFromKeyPart(const std::uint8_t* in) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(in[0]) << 24) |
                                   (static_cast<std::uint32_t>(in[1]) << 16) |
                                   (static_cast<std::uint32_t>(in[2]) << 8) |
                                   static_cast<std::uint32_t>(in[3]));
}

// A key of one 4-byte part followed by three 2-byte parts (date index).
inline IndexKey longFirstKey(std::int32_t first, std::int16_t second, std::int16_t third,
                             std::int16_t fourth) {
  IndexKey key;
  key.length = kStoreKeyLength;
  longKeyPart(first, key.bytes);
  shortKeyPart(second, key.bytes + 4);
  shortKeyPart(third, key.bytes + 6);
  shortKeyPart(fourth, key.bytes + 8);
  return key;
}

// A key of a 2-byte part, a 4-byte part and two 2-byte parts (department
// and area index).
inline IndexKey shortFirstKey(std::int16_t first, std::int32_t second, std::int16_t third,
                              std::int16_t fourth) {
  IndexKey key;
  key.length = kStoreKeyLength;
  shortKeyPart(first, key.bytes);
  longKeyPart(second, key.bytes + 2);
  shortKeyPart(third, key.bytes + 6);
  shortKeyPart(fourth, key.bytes + 8);
  return key;
}

inline IndexKey dateKeyOf(const AppointmentRecord& r) {
  return longFirstKey(r.date, r.startTime, r.department, r.area);
}

inline IndexKey departmentKeyOf(const AppointmentRecord& r) {
  return shortFirstKey(r.department, r.date, r.startTime, r.area);
}

inline IndexKey areaKeyOf(const AppointmentRecord& r) {
  return shortFirstKey(r.area, r.date, r.startTime, r.department);
}

// The first two parts of a department or area key followed by four bytes of
// `fill` (0x00 for the low end of a range, 0xFF for the high end).
inline IndexKey shortFirstRangeKey(std::int16_t first, std::int32_t day, std::uint8_t fill) {
  IndexKey key;
  key.length = kStoreKeyLength;
  shortKeyPart(first, key.bytes);
  longKeyPart(day, key.bytes + 2);
  for (int i = 6; i < kStoreKeyLength; ++i) key.bytes[i] = fill;
  return key;
}

// A day followed by six bytes of `fill`, for a range of the date index.
inline IndexKey dateRangeKey(std::int32_t day, std::uint8_t fill) {
  IndexKey key;
  key.length = kStoreKeyLength;
  longKeyPart(day, key.bytes);
  for (int i = 4; i < kStoreKeyLength; ++i) key.bytes[i] = fill;
  return key;
}
