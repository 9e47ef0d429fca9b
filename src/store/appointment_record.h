// The appointment as LUMO.TER stores it, and its in-memory carrier.
//
// `AppointmentRecord` holds every field of the 136-byte record; `read` and
// `write` convert to and from the byte image and keep every byte, the
// insignificant ones behind the text included, so a record copied through
// memory stays byte for byte the same. The text is held in memory exactly
// as the caller put it: the code-page conversion happens in
// appointment_io.h.
//
// Byte table (little-endian, two's complement):
//   offset size meaning
//   0      4    status: 0 = in use; on the free list the next free record,
//                -1 at the end. A record with non-zero status is absent.
//   4      2    department number
//   6      2    area number, 0 = none chosen
//   8      1    text length, 0..100
//   9      100  text characters; bytes behind the length not significant
//   109    4    date as a day number
//   113    2    startTime, minutes since midnight; -1 = no time of day
//   115    2    duration in minutes (meaningful only with a start time)
//   117    17   recurrence (store/recurrence_rule.h)
//   134    2    reserved, 0 in new records, kept as read
#pragma once

#include <cstdint>
#include <string>

#include "store/recurrence_rule.h"

struct AppointmentRecord {
  static constexpr int kSize = 136;
  static constexpr int kMaxTextLength = 100;
  // Where each field lies in the image (the byte table above), for the few
  // loops that look at many images without reading them whole.
  static constexpr int kStatusOffset = 0;
  static constexpr int kDepartmentOffset = 4;
  static constexpr int kAreaOffset = 6;
  static constexpr int kTextLengthOffset = 8;
  static constexpr int kTextOffset = 9;
  static constexpr int kDateOffset = 109;
  static constexpr int kStartTimeOffset = 113;
  static constexpr int kDurationOffset = 115;
  static constexpr int kRecurrenceOffset = 117;
  static constexpr int kReservedOffset = 134;

  std::int32_t status = 0;
  std::int16_t department = 0;
  std::int16_t area = 0;
  std::uint8_t textLength = 0;
  char text[kMaxTextLength] = {};
  std::int32_t date = 0;
  std::int16_t startTime = 0;
  std::int16_t duration = 0;
  RecurrenceRule recurrence;
  std::uint8_t reserved[2] = {};

  // The characters 1..length; a length byte above 100 (a damaged record)
  // counts as 100.
  std::string textString() const;
  // Takes at most 100 characters.
  void setText(const std::string& value);
  int usableTextLength() const {
    return textLength > kMaxTextLength ? kMaxTextLength : textLength;
  }

  void read(const std::uint8_t* image);
  void write(std::uint8_t* image) const;
};

// One appointment in memory: the record, where it lives, and whether a
// window wants it deleted.
struct Appointment {
  std::int32_t recordNumber = 0;  // 0 = not yet stored
  std::uint8_t deleteMark = 0;
  AppointmentRecord record;

  // A new appointment: every byte 0, then the given day and department, no
  // time of day and a duration of 5 minutes.
  static Appointment makeNew(std::int32_t date, std::int16_t department);
};
