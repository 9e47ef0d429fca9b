// The appointment store as every lumo command opens it.
//
// `cliStore` opens the store of the data directory once per run, after the
// settings (character set, working hours) and the master data have been
// read. The store never asks: the retry question answers Cancel, a clash is
// refused and reported on stderr with the free slots of the week, and the
// store is closed at the end keeping the run's changes.
#pragma once

#include <cstdint>
#include <vector>

class AppointmentStore;
class Calendar;
struct CliContext;
struct MasterData;

// Null after a message on stderr; the command then exits with
// cliStoreFailure(). Without a calendar definition (G_KAL.GK3) the store is
// not opened: every command on the store needs the calendar's free days.
AppointmentStore* cliStore(CliContext& context);
// The same for a command that only reads: the store is opened for reading
// (shared with the desktop program and other readers; nothing is created or
// written).
AppointmentStore* cliReadStore(CliContext& context);
// Names on stderr the records of LUMO.TER that a command could not read
// (AppointmentStore::unreadableRecords), so that its exit 3 says why.
void printUnreadableRecords(const std::vector<std::int32_t>& numbers);
// kExitBusy when another program held the store, else kExitUnusable.
int cliStoreFailure();
// Takes the writer lock of the data directory for a command that changes
// other files of it (department and area files, LumoRask.INI), before it
// reads them; held to the end of the run. False after a message naming the
// holder: the command exits with kExitBusy.
bool cliLockForWriting(CliContext& context);
// Closes the store opened by cliStore (if any), keeping the changes. Called
// at the end of a command; at exit it happens anyway.
void cliCloseStore();
// What cliStore read besides the store: the master data of the data
// directory, and the calendar (cliScheduleCalendar only after a store was
// opened, which requires the calendar).
MasterData& cliMasterData(CliContext& context);
const Calendar& cliScheduleCalendar(CliContext& context);
