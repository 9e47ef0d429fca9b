// A full pass over LUMO.TER in record order that reads runs of records per
// file step instead of one record per system call, for the views that need
// every appointment at once (the whole list, a text search).
#pragma once

#include <cstdint>
#include <functional>

#include "store/appointment_record.h"

class AppointmentStore;

// AppointmentStore::forEachRecord of an open store; false also when the
// store has no open LUMO.TER.
bool scanAppointments(AppointmentStore& store,
                      const std::function<bool(const Appointment&)>& visit);

// The same over the records' file images (AppointmentRecord::kSize bytes,
// text in the file's character set, records not in use included), for a
// pass that looks at one field before it decodes the rest.
bool scanRecordImages(AppointmentStore& store,
                      const std::function<bool(std::int32_t recordNumber,
                                               const std::uint8_t* image)>& visit);
