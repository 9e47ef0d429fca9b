// Conversion of appointment records between their fields and the 136-byte
// image of LUMO.TER.
#include "store/appointment_record.h"

#include <cstring>

#include "store/byte_order.h"

// Moves one appointment between its struct fields and the file image, field by field at the
// header's offsets, so compiler padding never reaches the file. The reading and writing halves
// must stay mirror images, since a field missing from one would be lost when a record is
// rewritten. Text set or fetched as a string is capped at 100 characters.
std::string AppointmentRecord::textString() const {
  return std::string(text, static_cast<std::size_t>(usableTextLength()));
}

void AppointmentRecord::setText(const std::string& value) {
  // A longer value is cut: of 130 characters the first 100 stay. Bytes behind the new length keep
  // their old content.
  const std::size_t n = value.size() > kMaxTextLength ? kMaxTextLength : value.size();
  std::memcpy(text, value.data(), n);
  textLength = static_cast<std::uint8_t>(n);
}

void AppointmentRecord::read(const std::uint8_t* image) {
  status = loadInt32(image + kStatusOffset);
  department = loadInt16(image + kDepartmentOffset);
  area = loadInt16(image + kAreaOffset);
  // Kept raw: a damaged 200 is written back as 200, and usableTextLength does the capping.
  textLength = image[kTextLengthOffset];
  std::memcpy(text, image + kTextOffset, kMaxTextLength);
  date = loadInt32(image + kDateOffset);
  startTime = loadInt16(image + kStartTimeOffset);
  duration = loadInt16(image + kDurationOffset);
  recurrence.read(image + kRecurrenceOffset);
  reserved[0] = image[kReservedOffset];
  reserved[1] = image[kReservedOffset + 1];
}

void AppointmentRecord::write(std::uint8_t* image) const {
  storeInt32(image + kStatusOffset, status);
  storeInt16(image + kDepartmentOffset, department);
  storeInt16(image + kAreaOffset, area);
  image[kTextLengthOffset] = textLength;
  std::memcpy(image + kTextOffset, text, kMaxTextLength);
  storeInt32(image + kDateOffset, date);
  storeInt16(image + kStartTimeOffset, startTime);
  storeInt16(image + kDurationOffset, duration);
  recurrence.write(image + kRecurrenceOffset);
  image[kReservedOffset] = reserved[0];
  image[kReservedOffset + 1] = reserved[1];
}

Appointment Appointment::makeNew(std::int32_t date, std::int16_t department) {
  Appointment appointment;
  appointment.record.date = date;
  // The default 0 would mean midnight.
  appointment.record.startTime = -1;
  appointment.record.duration = 5;
  appointment.record.department = department;
  return appointment;
}
