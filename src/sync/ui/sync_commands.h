// "&Synchronisieren" (162) and "Sy&nchronisation einrichten..." (163) of
// the desktop program, and the sync in the background at the interval of
// the settings.
//
// A sync runs on the main thread with its network exchanges on a worker
// thread (threaded_transport.h): the windows stay responsive, every change
// of the store happens on the main thread and reaches the open windows
// through the store's notifications. Only one sync runs at a time. The
// password is asked for once per run, or read from the system's secret
// store where the program was built with qtkeychain and the user chose to
// keep it there; it is never written to LumoRask.INI.
#pragma once

#include <string>

class AppointmentStore;
class Calendar;
class MainFrame;

void installSyncCommands(MainFrame& frame, AppointmentStore& store, const std::string& directory,
                         const Calendar* calendar);
