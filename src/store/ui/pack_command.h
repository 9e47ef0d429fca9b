// Command 104 "&Packen" of the main frame: packing the appointment file
// with its questions and messages, the views closed before the record
// numbers change.
#pragma once

class AppointmentStore;
class MainFrame;

// Installs the handler of command 104; without a store the command stays
// greyed.
void installPackCommand(MainFrame& frame, AppointmentStore* store);
