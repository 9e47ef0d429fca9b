// Frames a run of changes through the store, such as a planning run or a
// paste, so that its listeners hear of it as one (store_listener.h): the
// run begins when the object is made and ends when it goes, however the
// run ends.
#pragma once

#include "store/appointment_store.h"

class StoreChangeRun {
 public:
  explicit StoreChangeRun(AppointmentStore& store) : store_(store) { store_.beginChanges(); }
  ~StoreChangeRun() { store_.endChanges(); }
  StoreChangeRun(const StoreChangeRun&) = delete;
  StoreChangeRun& operator=(const StoreChangeRun&) = delete;

 private:
  AppointmentStore& store_;
};
