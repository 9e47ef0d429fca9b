// The appointment store as every lumo command opens it.
//
// `cliStore` opens the store of the data directory once per run, after the
// settings (character set, working hours) and the master data have been
// read. The store never asks: the retry question answers Cancel, a clash is
// refused and reported on stderr with the free slots of the week, and the
// store is closed at the end keeping the run's changes.
#pragma once

class AppointmentStore;
class Calendar;
struct CliContext;
struct MasterData;
struct Settings;

// Null after a message on stderr; the command then exits with kExitUnusable.
AppointmentStore* cliStore(CliContext& context);
// Closes the store opened by cliStore (if any), keeping the changes. Called
// at the end of a command; at exit it happens anyway.
void cliCloseStore();
// What cliStore read besides the store: the settings and master data of the
// data directory, and the calendar (the loaded one, or a plain calendar with
// Saturday and Sunday free when the directory has no definition).
const Settings& cliSettings(CliContext& context);
MasterData& cliMasterData(CliContext& context);
const Calendar& cliScheduleCalendar(CliContext& context);
