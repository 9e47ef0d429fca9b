// The planning run in the desktop program: command 112 over the whole
// appointment file and command 114 over the selected lines of a list
// window. Both ask for the last day with the date dialog; the copies reach
// the open views through the store's notifications.
#pragma once

#include <vector>

#include "store/appointment_record.h"

class QWidget;

// Command 112: "Planen bis wann?", then the run over the date index.
void planFile(QWidget* owner);

// Command 114: "Übertragen bis wann?", then the run over the qualifying
// appointments among `selected`, in that order.
void planSelection(QWidget* owner, const std::vector<Appointment>& selected);
