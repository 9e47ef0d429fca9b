// Which appointment a cell of the day overview opens: the one of the row's
// area that starts in the cell or runs through it, found through the area
// index; otherwise a new one prefilled for the area and the cell's time.
// Over an index the walk finds damaged (or a store without usable
// indexes) the same choice is made among the area's appointments of the
// day as the range query gives them, so that a booked cell never opens as
// a free one.
#pragma once

#include <cstdint>

#include "masterdata/department.h"
#include "store/appointment_record.h"

class AppointmentStore;

enum class CellLookup { found, none, failed };

// Looks in the area index for the appointment of `area` on `day` that
// starts at `minute`, or else the latest one that starts before and still
// runs at `minute`. `found` fills `*appointment` with the stored version;
// `failed` means the index could not be opened or a read was declined (the
// retry question has been asked).
CellLookup appointmentAtCell(AppointmentStore& store, MasterId area, std::int32_t day,
                             std::int16_t minute, Appointment* appointment);

// A new appointment for the cell: the area, its department and normal
// duration, the day and the minute; every other field as for any new
// appointment.
Appointment newAppointmentForCell(const Area& area, std::int32_t day, std::int16_t minute);
