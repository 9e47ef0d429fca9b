// The observer through which the store tells the views of every change.
//
// `storeAppointment` calls each registered listener synchronously, in the
// order of registration, before it goes on: `appointmentRemoved` with the
// version that was stored before a change or a delete, `appointmentAdded`
// with the version now stored (carrying its record number). The appointment
// passed is valid only during the call; a listener copies what it keeps.
#pragma once

struct Appointment;

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void appointmentRemoved(const Appointment& old) = 0;
  virtual void appointmentAdded(const Appointment& now) = 0;
};
