// Reading, writing and adding appointments in LUMO.TER, with the text in
// the code page of the character-set setting.
//
// In memory the text is always Windows-1252. With CharacterSet::ascii (the
// default setting) the file holds it in code page 850, so that the DOS
// edition can read it; with CharacterSet::ansi it is stored as it is. Only
// the characters 1..length are converted. The caller passes the setting in.
//
// The file steps ask the retry question themselves (see record_file.h); an
// error returned means the user declined, and the caller's appointment is
// as it was before the call (its text still in Windows-1252).
#pragma once

#include "common/character_set.h"
#include "store/appointment_record.h"
#include "store/record_file.h"

// Reads record `appointment->recordNumber`. A record that is not in use is
// read all the same (its status tells); the text is converted only when the
// record is in use and its text is not empty.
IoCode readAppointment(RecordFile& file, CharacterSet set, Appointment* appointment);
// Rewrites record `appointment.recordNumber` in place.
IoCode writeAppointment(RecordFile& file, CharacterSet set, const Appointment& appointment);
// Adds the appointment as a new record and sets its recordNumber. With
// `convertText` false the bytes are written as they are (records copied
// from another appointment file, whose text is already in the stored code
// page).
IoCode addAppointment(RecordFile& file, CharacterSet set, Appointment* appointment,
                      bool convertText = true);
