// Wires the appointment commands into the main frame: 105 (new
// appointment) and 111 (free-appointment wish), and makes the program's
// store ask the user through the clash dialogs.
#pragma once

class AppointmentStore;
class MainFrame;

void installAppointmentCommands(MainFrame& frame, AppointmentStore& store);
