// The edit-appointment dialog "EDITTERM": every appointment the user
// creates or changes passes through it.
//
// The dialog works on copies; the appointment is written only on a valid
// "O&k". Storing is the caller's business, except for the two entry points
// below that also store.
#pragma once

#include "store/appointment_record.h"

class QWidget;

// Shows "EDITTERM" for `appointment`. True when the user confirmed and the
// values were written into `appointment`; false otherwise, and the
// appointment is then unchanged.
bool editAppointmentValues(QWidget* parent, Appointment& appointment);

// The hook of the views: editAppointmentValues and, on "O&k",
// storeAppointment on the program's store (with the occupancy check and its
// questions). True when the appointment was stored; `appointment` then
// carries what the store wrote (its record number, an adjusted time or
// duration). False when the user cancelled or the store refused; what was
// stored before stays as it was.
bool editAppointment(QWidget* parent, Appointment& appointment);

// Command 105: a new appointment on the calendar's current date, with the
// first area, its department and normal duration; edited and stored.
void newAppointment(QWidget* parent);
