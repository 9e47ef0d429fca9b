// Wires the reminders into the desktop program: reads the reminder settings,
// starts the reminder service on the session bus, installs command 164
// (the reminder dialog) and opens a reminded appointment in the
// edit-appointment dialog.
#pragma once

#include <string>

class AppointmentStore;
class MainFrame;
class ReminderClock;
class ReminderService;

// The service belongs to the frame and ends with it, before the store. It
// runs on the system's clock unless `clock` (which must outlive the frame)
// is given.
ReminderService* installReminderCommands(MainFrame& frame, AppointmentStore& store,
                                         const std::string& iniPath,
                                         ReminderClock* clock = nullptr);
