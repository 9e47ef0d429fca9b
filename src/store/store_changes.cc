// The store's changes: the one entry that stores, changes and deletes an
// appointment (with the clash check), the undoing of one change, the index
// keys of each appointment, and the listeners that hear of every change.
#include <algorithm>
#include <vector>

#include "common/character_set.h"
#include "store/appointment_io.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/clash_check.h"
#include "store/store_listener.h"

// --- Listeners ---------------------------------------------------------------

void AppointmentStore::addListener(StoreListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void AppointmentStore::removeListener(StoreListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AppointmentStore::beginChanges() {
  if (changeRunDepth_++ > 0) return;
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->changesBegun();
}

void AppointmentStore::endChanges() {
  if (changeRunDepth_ == 0 || --changeRunDepth_ > 0) return;
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->changesEnded();
}

void AppointmentStore::notifyRemoved(const Appointment& old) {
  // A copy, so that a listener may unregister itself while it is told.
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->appointmentRemoved(old);
}

void AppointmentStore::notifyAdded(const Appointment& now) {
  const std::vector<StoreListener*> listeners = listeners_;
  for (StoreListener* listener : listeners) listener->appointmentAdded(now);
}

// --- Keys --------------------------------------------------------------------

bool AppointmentStore::insertKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  const bool done = dateIndex_->insertKey(number, dateKeyOf(a.record)) == kIoOk &&
                    areaIndex_->insertKey(number, areaKeyOf(a.record)) == kIoOk &&
                    departmentIndex_->insertKey(number, departmentKeyOf(a.record)) == kIoOk;
  // Keys left out: the indexes lag behind LUMO.TER until they are rebuilt.
  if (!done) indexesTrusted_ = false;
  return done;
}

bool AppointmentStore::removeKeys(const Appointment& a) {
  const std::int32_t number = a.recordNumber;
  const bool done = departmentIndex_->removeKey(number, departmentKeyOf(a.record)) == kIoOk &&
                    areaIndex_->removeKey(number, areaKeyOf(a.record)) == kIoOk &&
                    dateIndex_->removeKey(number, dateKeyOf(a.record)) == kIoOk;
  if (!done) indexesTrusted_ = false;
  return done;
}

// --- Records -----------------------------------------------------------------

bool AppointmentStore::readAppointment(Appointment* appointment) {
  return ::readAppointment(data_, storedCharacterSet(), appointment) == kIoOk;
}

bool AppointmentStore::addNew(Appointment* appointment) {
  ChangeScope change(*this);
  if (!change.ok() || !markIndexesStale()) return false;
  if (addAppointment(data_, storedCharacterSet(), appointment) != kIoOk) return false;
  // A reused record number never inherits the UID of the appointment that
  // had it before (one deleted behind this program's back).
  uids_.removed(appointment->recordNumber);
  return insertKeys(*appointment);
}

// --- Storing -----------------------------------------------------------------

bool AppointmentStore::resolveClash(Appointment& a, bool* goOn) {
  *goOn = true;
  if (a.deleteMark || a.record.startTime == -1) return true;
  return settleClash(*this, questions_, a, goOn);
}

bool AppointmentStore::storeAppointment(Appointment& a) {
  if (readOnly_) return false;
  // The check reads the area's appointments; the change is made whole
  // before a reader may look again.
  ChangeScope change(*this);
  if (!change.ok()) return false;
  bool goOn = true;
  if (!resolveClash(a, &goOn) || !goOn) return false;

  writeBackup();
  if (!markIndexesStale()) return false;

  if (a.recordNumber != 0) {
    Appointment old;
    old.recordNumber = a.recordNumber;
    if (!readAppointment(&old)) return false;
    if (old.record.status == 0) {
      Appointment copy = a;
      notifyRemoved(old);
      if (!removeKeys(old)) return false;
      if (a.deleteMark) {
        // The UID goes first: a crash between the two steps then costs the
        // appointment its UID, never gives it to the next user of the number.
        uids_.removed(a.recordNumber);
        if (data_.freeRecord(a.recordNumber) != kIoOk) return false;
        dirty_ = true;
        return true;
      }
      copy.deleteMark = 0;
      copy.record.status = 0;
      if (!insertKeys(copy)) return false;
      if (writeAppointment(data_, storedCharacterSet(), copy) != kIoOk) return false;
      uids_.changed(old, copy);
      notifyAdded(copy);
      dirty_ = true;
      return true;
    }
    // The record was deleted meanwhile (a copy a window still held). A
    // delete has nothing left to do; a change would overwrite a record on
    // the free list and later lose whatever reuses it, so it is stored as a
    // new appointment instead.
    if (a.deleteMark) return true;
    a.recordNumber = 0;
  }
  if (a.deleteMark) return true;  // never stored: nothing to delete
  a.record.status = 0;
  if (!addNew(&a)) return false;
  notifyAdded(a);
  dirty_ = true;
  return true;
}

bool AppointmentStore::putBack(const Appointment& original, bool wasDeleted) {
  if (readOnly_) return false;
  ChangeScope change(*this);
  if (!change.ok() || !markIndexesStale()) return false;
  Appointment back = original;
  back.deleteMark = 0;
  back.record.status = 0;
  if (wasDeleted) {
    back.recordNumber = 0;
    if (!addNew(&back)) return false;
  } else {
    Appointment now;
    now.recordNumber = original.recordNumber;
    if (!readAppointment(&now) || now.record.status != 0) return false;
    notifyRemoved(now);
    if (!removeKeys(now) || !insertKeys(back)) return false;
    if (writeAppointment(data_, storedCharacterSet(), back) != kIoOk) return false;
    uids_.changed(now, back);
  }
  notifyAdded(back);
  dirty_ = true;
  return true;
}
