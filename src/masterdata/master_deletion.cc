// The deletion sequences of departments and areas.
#include "masterdata/master_deletion.h"

#include <cstdint>

#include "masterdata/master_checks.h"
#include "masterdata/master_files.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

constexpr std::int32_t kFirstDay = 0;
constexpr std::int32_t kLastDay = 2147483647;

struct Decision {
  AffectedAction action = AffectedAction::cancel;
  MasterId target = kNoId;
};

// Asks about the appointments of the record `id`; a move target must be
// another record of the same list.
template <typename List>
Decision askAffected(bool area, const List& list, MasterId id, DeletionChooser& chooser) {
  Decision decision;
  decision.action = chooser.chooseAction(area, nameOf(list, id));
  if (decision.action != AffectedAction::move) return decision;
  for (;;) {
    const MasterId target = chooser.chooseTarget(area);
    if (target == kNoId) {
      decision.action = AffectedAction::cancel;
      return decision;
    }
    if (target != id && list.findById(target)) {
      decision.target = target;
      return decision;
    }
    if (target == id) showMasterMessage(area ? kMsgSameArea : kMsgSameDepartment);
  }
}

// Stores every appointment of `affected` deleted or moved; false at the
// first failure.
template <typename Move>
bool rewriteAffected(AppointmentStore& store, const AppointmentList& affected,
                     const Decision& decision, Move move) {
  for (const Appointment& original : affected.entries()) {
    Appointment appointment = original;
    if (decision.action == AffectedAction::remove) {
      appointment.deleteMark = 1;
    } else {
      move(appointment.record, decision.target);
    }
    if (!store.storeAppointment(appointment)) return false;
  }
  return true;
}

}  // namespace

AffectedAction FixedDeletionChoices::chooseAction(bool area, const std::string&) {
  targetGiven_ = false;
  return (area ? forAreas_ : forDepartment_).action;
}

MasterId FixedDeletionChoices::chooseTarget(bool area) {
  if (targetGiven_) return kNoId;
  targetGiven_ = true;
  return (area ? forAreas_ : forDepartment_).target;
}

bool deleteArea(AppointmentStore& store, MasterData& data, const std::string& directory,
                MasterId id, DeletionChooser& chooser) {
  if (data.areas.count() <= 1) {
    showMasterMessage(kMsgLastArea);
    return false;
  }
  if (!data.areas.findById(id)) return false;

  AppointmentList affected;
  if (!store.listByArea(affected, id, kFirstDay, kLastDay)) return false;
  if (!affected.empty()) {
    const Decision decision = askAffected(true, data.areas, id, chooser);
    if (decision.action == AffectedAction::cancel) return false;
    if (!rewriteAffected(store, affected, decision,
                         [](AppointmentRecord& r, MasterId to) { r.area = to; }))
      return false;
  }

  data.areas.removeId(id);
  // Should the save fail, the list dialog saves the list again on closing.
  data.areas.setModified(true);
  saveList(directory, data.areas);
  store.acceptChanges();
  return true;
}

bool deleteDepartment(AppointmentStore& store, MasterData& data, const std::string& directory,
                      MasterId id, DeletionChooser& chooser) {
  if (data.departments.count() <= 1) {
    showMasterMessage(kMsgLastDepartment);
    return false;
  }
  if (!data.departments.findById(id)) return false;

  AppointmentList affected;
  if (!store.listByDepartment(affected, id, kFirstDay, kLastDay)) return false;
  if (!affected.empty()) {
    const Decision decision = askAffected(false, data.departments, id, chooser);
    if (decision.action == AffectedAction::cancel) return false;
    if (!rewriteAffected(store, affected, decision,
                         [](AppointmentRecord& r, MasterId to) { r.department = to; }))
      return false;
  }

  for (;;) {
    const Area* area = nullptr;
    for (const Area& candidate : data.areas.records())
      if (candidate.departmentId == id) {
        area = &candidate;
        break;
      }
    if (!area) break;
    if (!deleteArea(store, data, directory, area->id, chooser)) return false;
  }

  data.departments.removeId(id);
  data.departments.setModified(true);
  saveList(directory, data.departments);
  store.acceptChanges();
  return true;
}
