// The deletion sequences of departments and areas.
#include "masterdata/master_deletion.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "masterdata/master_checks.h"
#include "masterdata/master_files.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"

namespace {

// Removes a department or an area once the appointments that name it have been deleted or moved.
// Both deletions run the same sequence: collect the affected appointments, ask the chooser if
// there are some, store the rewritten appointments, then take the record out and save its list.
// The appointments come first so that a store failure ends the work while the record they name
// still exists. A department also runs the whole area deletion for each of its areas before its
// own record goes.
constexpr std::int32_t kFirstDay = 0;
// The largest 32-bit value, so with kFirstDay the queries span every day number from 0 upwards.
constexpr std::int32_t kLastDay = 2147483647;

// The target counts only with `move`; the defaults mean that nothing is touched.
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
    // Giving up the target selection cancels the whole deletion, not just the move.
    if (target == kNoId) {
      decision.action = AffectedAction::cancel;
      return decision;
    }
    if (target != id && list.findById(target)) {
      decision.target = target;
      return decision;
    }
    // A target missing from the list is asked for again without a message; only the record being
    // deleted gets one.
    if (target == id) showMasterMessage(area ? kMsgSameArea : kMsgSameDepartment);
  }
}

// The appointments changed so far by one deletion, to be put back should
// it not be completed: a deletion happens whole or not at all.
class ChangeLog {
 public:
  explicit ChangeLog(AppointmentStore& store) : store_(store) {}
  ~ChangeLog() {
    if (kept_) return;
    // Newest first: a freed record is then given its own number again.
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) store_.putBack(it->first, it->second);
  }
  void changed(const Appointment& original, bool deleted) { done_.emplace_back(original, deleted); }
  void keep() { kept_ = true; }

 private:
  AppointmentStore& store_;
  std::vector<std::pair<Appointment, bool>> done_;
  bool kept_ = false;
};

// Stores every appointment of `affected` deleted or moved; false at the
// first failure.
template <typename Move>
bool rewriteAffected(AppointmentStore& store, const AppointmentList& affected,
                     const Decision& decision, Move move, ChangeLog& log) {
  for (const Appointment& original : affected.entries()) {
    Appointment appointment = original;
    if (decision.action == AffectedAction::remove) {
      appointment.deleteMark = 1;
    } else {
      move(appointment.record, decision.target);
    }
    if (!store.storeAppointment(appointment)) return false;
    log.changed(original, decision.action == AffectedAction::remove);
  }
  return true;
}

// One area's part of a deletion: its appointments deleted or moved, the
// area taken out of `areas` (a copy of the list, saved by the caller).
bool removeArea(AppointmentStore& store, AreaList& areas, MasterId id,
                DeletionChooser& chooser, ChangeLog& log) {
  AppointmentList affected;
  if (!store.listByArea(affected, id, kFirstDay, kLastDay)) return false;
  if (!affected.empty()) {
    const Decision decision = askAffected(true, areas, id, chooser);
    if (decision.action == AffectedAction::cancel) return false;
    if (!rewriteAffected(store, affected, decision,
                         [](AppointmentRecord& r, MasterId to) { r.area = to; }, log))
      return false;
  }
  areas.removeId(id);
  return true;
}

}  // namespace

AffectedAction FixedDeletionChoices::chooseAction(bool area, const std::string&) {
  targetGiven_ = false;
  return (area ? forAreas_ : forDepartment_).action;
}

MasterId FixedDeletionChoices::chooseTarget(bool area) {
  // A second request after the same question means the target was refused; kNoId makes askAffected
  // cancel instead of looping for ever.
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

  // The new list is written beside the file first: a disk too full for it
  // shows before any appointment is changed.
  AreaList areas = data.areas;
  areas.removeId(id);
  PreparedList prepared;
  const bool written = prepared.prepare(directory, areas);
  data.areas.setBackupMade(areas.backupMade());
  if (!written) return false;
  areas = data.areas;
  ChangeLog log(store);
  if (!removeArea(store, areas, id, chooser, log)) return false;
  if (!prepared.commit()) return false;
  log.keep();
  data.areas = areas;
  data.areas.setModified(false);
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

  // Both new lists are written beside their files first (see deleteArea).
  DepartmentList departments = data.departments;
  departments.removeId(id);
  AreaList areas = data.areas;
  std::vector<MasterId> areasOfDepartment;
  for (const Area& candidate : data.areas.records())
    if (candidate.departmentId == id) areasOfDepartment.push_back(candidate.id);
  for (MasterId area : areasOfDepartment) areas.removeId(area);
  PreparedList preparedDepartments, preparedAreas;
  const bool prepared = preparedDepartments.prepare(directory, departments) &&
                        (areasOfDepartment.empty() || preparedAreas.prepare(directory, areas));
  data.departments.setBackupMade(departments.backupMade());
  data.areas.setBackupMade(areas.backupMade());
  if (!prepared) return false;
  // The areas go from the program's list one by one, as each is asked
  // about (the later ones' choices show the list without the earlier); a
  // deletion not completed puts the list back.
  struct PutBack {
    AreaList& list;
    AreaList saved;
    bool keep = false;
    ~PutBack() {
      if (keep) return;
      const bool backupMade = list.backupMade();
      list = saved;
      list.setBackupMade(backupMade);
    }
  } putBack{data.areas, data.areas};

  ChangeLog log(store);
  AppointmentList affected;
  if (!store.listByDepartment(affected, id, kFirstDay, kLastDay)) return false;
  if (!affected.empty()) {
    const Decision decision = askAffected(false, data.departments, id, chooser);
    if (decision.action == AffectedAction::cancel) return false;
    if (!rewriteAffected(store, affected, decision,
                         [](AppointmentRecord& r, MasterId to) { r.department = to; }, log))
      return false;
  }
  for (MasterId area : areasOfDepartment) {
    if (!removeArea(store, data.areas, area, chooser, log)) return false;
  }
  // The areas first: a department file without the department but areas
  // that still name it would be worse than the reverse.
  if (!areasOfDepartment.empty() && !preparedAreas.commit()) return false;
  if (!preparedDepartments.commit()) {
    // Only a rename can fail here, after the areas' one: the areas stay
    // deleted with their appointments as changed, the department stays.
    putBack.keep = true;
    data.areas.setModified(false);
    log.keep();
    store.acceptChanges();
    return false;
  }
  log.keep();
  putBack.keep = true;
  data.departments = departments;
  data.departments.setModified(false);
  data.areas.setModified(false);
  store.acceptChanges();
  return true;
}
