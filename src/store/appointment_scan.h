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

// The records in use among `count` records from `first` on (fewer at the
// end of the file), as forEachRecord gives them, for a pass that goes over
// the file a stretch at a time between other work. `*next` is where the
// next stretch begins, -1 when the file is done. False when
// a read was declined or the store has no open LUMO.TER.
bool scanAppointmentStretch(AppointmentStore& store, std::int32_t first, std::int32_t count,
                            const std::function<void(const Appointment&)>& visit,
                            std::int32_t* next);

// The same over the records' file images (AppointmentRecord::kSize bytes,
// text in the file's character set, records not in use included), for a
// pass that looks at one field before it decodes the rest.
bool scanRecordImages(AppointmentStore& store,
                      const std::function<bool(std::int32_t recordNumber,
                                               const std::uint8_t* image)>& visit);
