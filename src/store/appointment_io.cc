// Appointment-level access to LUMO.TER with the code-page conversion of
// the text at the file boundary.
#include "store/appointment_io.h"

#include "common/codepage.h"

namespace {

// Moves appointments between memory, where the text is ANSI, and fixed-size file records, where it
// is OEM if the set is ASCII. Writing and adding build a byte image here and convert only that, so
// the caller's text stays ANSI; reading decodes the image first and converts the record's text
// afterwards.
void toFileImage(const Appointment& appointment, CharacterSet set, bool convert,
                 std::uint8_t* image) {
  appointment.record.write(image);
  if (convert && set == CharacterSet::ascii) {
    ansiToOemInPlace(reinterpret_cast<char*>(image + AppointmentRecord::kTextOffset),
                     static_cast<std::size_t>(appointment.record.usableTextLength()));
  }
}

}  // namespace

// The caller sets recordNumber beforehand; a failed read leaves the record untouched.
IoCode readAppointment(RecordFile& file, CharacterSet set, Appointment* appointment) {
  std::uint8_t image[AppointmentRecord::kSize];
  // `image` holds exactly kSize bytes, so the file's record size must match before anything is
  // read into it.
  if (file.recordSize() != AppointmentRecord::kSize) return kIoRecordSizeMismatch;
  if (IoCode code = file.readRecord(appointment->recordNumber, image)) return code;
  AppointmentRecord& record = appointment->record;
  record.read(image);
  if (set == CharacterSet::ascii && record.status == 0 && record.textLength > 0) {
    oemToAnsiInPlace(record.text, static_cast<std::size_t>(record.usableTextLength()));
  }
  return kIoOk;
}

IoCode writeAppointment(RecordFile& file, CharacterSet set, const Appointment& appointment) {
  std::uint8_t image[AppointmentRecord::kSize];
  if (file.recordSize() != AppointmentRecord::kSize) return kIoRecordSizeMismatch;
  toFileImage(appointment, set, true, image);
  return file.writeRecord(appointment.recordNumber, image);
}

// With convertText false the text bytes are stored as they stand. recordNumber changes only after
// the record was added.
IoCode addAppointment(RecordFile& file, CharacterSet set, Appointment* appointment,
                      bool convertText) {
  std::uint8_t image[AppointmentRecord::kSize];
  if (file.recordSize() != AppointmentRecord::kSize) return kIoRecordSizeMismatch;
  toFileImage(*appointment, set, convertText, image);
  std::int32_t number = 0;
  if (IoCode code = file.addRecord(image, &number)) return code;
  appointment->recordNumber = number;
  return kIoOk;
}
