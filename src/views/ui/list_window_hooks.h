// What the list window borrows from other windows of the program: the
// edit-appointment dialog, the clipboard and the print job. Each subsystem
// sets its hook once at start-up; a list window greys the commands whose
// hook is empty, so no menu entry is live that would do nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/appointment_record.h"

class AppointmentList;
class QWidget;

struct ListWindowHooks {
  // Shows the edit-appointment dialog for `appointment` and, when the user
  // confirms, stores it through storeAppointment (whose notifications then
  // update the views). True when it was stored.
  std::function<bool(QWidget* owner, Appointment& appointment)> editAppointment;
  // Puts `appointments` on the clipboard in every form, the text form with
  // the lines of a list of `listKind`. True when the clipboard took them.
  std::function<bool(const std::vector<Appointment>& appointments, int listKind)>
      copyAppointments;
  // The print dialog and, when it is left with "&Drucken", the printout of
  // `list` under the window's `title` (Windows-1252).
  std::function<void(QWidget* owner, const AppointmentList& list, const std::string& title)>
      printList;
};

// The hooks of the run; empty until the subsystems set them.
ListWindowHooks& listWindowHooks();
