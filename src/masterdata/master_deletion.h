// Deleting a department or an area together with the appointments that
// name it: they are deleted or moved to another department or area, as the
// user chooses, through the appointment store.
//
// The deletion asks only when there are appointments to decide about. Every
// appointment goes through storeAppointment (so the views hear of it and the
// occupancy check runs for a move). A deletion happens whole or not at all:
// the new list files are written beside the old ones before any appointment
// changes (so that a full disk shows first), and should a change fail or be
// refused, the appointments changed so far are put back and the record stays
// in its list. Deleting a department deletes its areas afterwards, each
// asking about its own appointments. On success the lists take the new
// files' places and the store's changes are accepted.
#pragma once

#include <string>

#include "masterdata/master_data.h"

class AppointmentStore;

enum class AffectedAction { cancel, remove, move };

// How the deletion learns what to do with the appointments. The dialogs ask
// the user ("LOESCHABT"/"LOESCHBEREICH", then the selection dialog); the
// command line passes fixed values (FixedDeletionChoices).
class DeletionChooser {
 public:
  virtual ~DeletionChooser() = default;
  // Delete or move the appointments of the department or area `name`.
  virtual AffectedAction chooseAction(bool area, const std::string& name) = 0;
  // Where to move them; kNoId to give up. Asked again, after message 65 or
  // 66, while the record being deleted (or one not in the list) is chosen.
  virtual MasterId chooseTarget(bool area) = 0;
};

// Plain values for the deletion: one choice for the department's
// appointments and one for those of every area deleted. A target that the
// deletion refuses is not offered again (the deletion is then cancelled).
class FixedDeletionChoices : public DeletionChooser {
 public:
  struct Choice {
    AffectedAction action = AffectedAction::cancel;
    MasterId target = kNoId;
  };

  FixedDeletionChoices(Choice forDepartment, Choice forAreas)
      : forDepartment_(forDepartment), forAreas_(forAreas) {}

  AffectedAction chooseAction(bool area, const std::string& name) override;
  MasterId chooseTarget(bool area) override;

 private:
  Choice forDepartment_;
  Choice forAreas_;
  bool targetGiven_ = false;
};

// Deletes the area `id`; true when it was deleted. The last area is never
// deleted (message 55).
bool deleteArea(AppointmentStore& store, MasterData& data, const std::string& directory,
                MasterId id, DeletionChooser& chooser);

// Deletes the department `id` and then its areas; true when it was deleted.
// The last department is never deleted (message 52).
bool deleteDepartment(AppointmentStore& store, MasterData& data, const std::string& directory,
                      MasterId id, DeletionChooser& chooser);
