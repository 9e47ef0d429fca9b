// The 17-byte resubmission rule block inside an appointment record.
//
// This is a plain carrier of the stored bytes, kept beside the record whose
// layout it is part of; what the values mean and how the next occurrence is
// stepped lives in recurrence/. All 17 bytes zero means "no resubmission".
//
// Byte table (little-endian, no padding; at offset 117 of the record):
//   offset size meaning
//   0      1    calendarLetter: kind letter of the calendar when saved, or 0
//   1      2    count: resubmissions still to make, -1 = unlimited
//   3      2    holidayMode: 0 as is, -1 working day before, 1 after, 2 skip
//   5      1    kind: 0 = none, 1..10 the kind of rule
//   6      11   parameters: kinds 1..9 use bytes 0..5 as param1..param3
//                (int16 each); kind 10 holds an 11-byte holiday rule whose
//                bytes 1..2 carry the day offset
#pragma once

#include <cstdint>
#include <cstring>

#include "store/byte_order.h"

struct RecurrenceRule {
  static constexpr int kSize = 17;
  static constexpr int kParameterBytes = 11;

  std::uint8_t calendarLetter = 0;
  std::int16_t count = 0;
  std::int16_t holidayMode = 0;
  std::uint8_t kind = 0;
  std::uint8_t parameters[kParameterBytes] = {};

  // param1..param3 of kinds 1..9 (n = 1, 2, 3).
  std::int16_t param(int n) const { return loadInt16(parameters + 2 * (n - 1)); }
  void setParam(int n, std::int16_t value) { storeInt16(parameters + 2 * (n - 1), value); }

  bool isEmpty() const {
    if (calendarLetter != 0 || count != 0 || holidayMode != 0 || kind != 0) return false;
    for (std::uint8_t b : parameters) {
      if (b != 0) return false;
    }
    return true;
  }

  void read(const std::uint8_t* block) {
    calendarLetter = block[0];
    count = loadInt16(block + 1);
    holidayMode = loadInt16(block + 3);
    kind = block[5];
    std::memcpy(parameters, block + 6, kParameterBytes);
  }

  void write(std::uint8_t* block) const {
    block[0] = calendarLetter;
    storeInt16(block + 1, count);
    storeInt16(block + 3, holidayMode);
    block[5] = kind;
    std::memcpy(block + 6, parameters, kParameterBytes);
  }

  bool operator==(const RecurrenceRule& other) const {
    return calendarLetter == other.calendarLetter && count == other.count &&
           holidayMode == other.holidayMode && kind == other.kind &&
           std::memcmp(parameters, other.parameters, kParameterBytes) == 0;
  }
  bool operator!=(const RecurrenceRule& other) const { return !(*this == other); }
};
