// Conversion of appointment records between their fields and the 136-byte
// image of LUMO.TER.
#include "store/appointment_record.h"

#include <cstring>

#include "store/byte_order.h"

std::string AppointmentRecord::textString() const {
  // The length is passed explicitly because a text of 100 characters fills the array and leaves no
  // room for a terminator.
  return std::string(text, static_cast<std::size_t>(usableTextLength()));
}

void AppointmentRecord::setText(const std::string& value) {
  // The cut must come before the narrowing to one byte: a value of 300 characters gives 100,
  // whereas casting 300 directly would give 44. Bytes behind a shorter new text keep their old
  // content.
  const std::size_t n = value.size() > kMaxTextLength ? kMaxTextLength : value.size();
  std::memcpy(text, value.data(), n);
  textLength = static_cast<std::uint8_t>(n);
}

void AppointmentRecord::read(const std::uint8_t* image) {
  status = loadInt32(image);
  department = loadInt16(image + 4);
  area = loadInt16(image + 6);
  // Kept raw even above 100, so that write puts back the same byte; usableTextLength does the
  // limiting.
  textLength = image[8];
  std::memcpy(text, image + 9, kMaxTextLength);
  date = loadInt32(image + 109);
  startTime = loadInt16(image + 113);
  duration = loadInt16(image + 115);
  recurrence.read(image + 117);
  reserved[0] = image[134];
  reserved[1] = image[135];
}

void AppointmentRecord::write(std::uint8_t* image) const {
  storeInt32(image, status);
  storeInt16(image + 4, department);
  storeInt16(image + 6, area);
  image[8] = textLength;
  // Copies all 100 bytes whatever the length, since the fields behind sit at fixed offsets: 9 +
  // 100 = 109 for the date.
  std::memcpy(image + 9, text, kMaxTextLength);
  storeInt32(image + 109, date);
  storeInt16(image + 113, startTime);
  storeInt16(image + 115, duration);
  recurrence.write(image + 117);
  image[134] = reserved[0];
  image[135] = reserved[1];
}

Appointment Appointment::makeNew(std::int32_t date, std::int16_t department) {
  Appointment appointment;
  appointment.record.date = date;
  // Has to be set, as the default 0 would mean midnight.
  appointment.record.startTime = -1;
  appointment.record.duration = 5;
  appointment.record.department = department;
  return appointment;
}
