// The observer through which the store tells the views of every change.
//
// `storeAppointment` calls each registered listener synchronously, in the
// order of registration, before it goes on: `appointmentRemoved` with the
// version that was stored before a change or a delete, `appointmentAdded`
// with the version now stored (carrying its record number). The appointment
// passed is valid only during the call; a listener copies what it keeps.
//
// A run of many changes (a planning run, a paste) is framed by
// `changesBegun` and `changesEnded` (store/store_change_run.h); the single
// notifications come in between in the same order as without the frame, so
// a listener may simply ignore it, or put off until the end what it needs
// to do only once. Runs may nest; only the outermost is announced.
#pragma once

struct Appointment;

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void appointmentRemoved(const Appointment& old) = 0;
  virtual void appointmentAdded(const Appointment& now) = 0;
  virtual void changesBegun() {}
  virtual void changesEnded() {}
};
