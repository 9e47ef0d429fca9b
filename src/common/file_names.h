// Names of the program's files: the table of the data folder's file names,
// the program directory, the help file, the expansion of relative names and
// the search for the calendar definition.
//
// Paths are POSIX paths ("/" between parts, ":" between PATH entries).
// Directory parts are never case-converted, since the file system is
// case-sensitive; the program's own file names keep their spelling.
#pragma once

#include <string>

// Every file the program keeps in its data folder (the program directory),
// named here once. The first group is the DOS edition's and keeps its
// spelling byte for byte; the second is this program's own, files the DOS
// edition never opens.
//
// The DOS edition's files:
constexpr const char* kDefinitionFileName = "G_KAL.GK3";  // calendar definition
constexpr const char* kDefinitionExtension = ".GK3";
constexpr const char* kDefinitionBackupExtension = ".GK~";
constexpr const char* kHelpFileName = "LumoRask.HLP";
constexpr const char* kSettingsFileName = "LumoRask.INI";
constexpr const char* kDataFileName = "LUMO.TER";  // the appointments
constexpr const char* kBackupExtension = ".TE~";
constexpr const char* kBackupFileName = "LUMO.TE~";
constexpr const char* kDateIndexName = "LUMODAT.IDX";
constexpr const char* kDepartmentIndexName = "LUMOABT.IDX";
constexpr const char* kAreaIndexName = "LUMOBER.IDX";
constexpr const char* kDepartmentFileName = "LUMO.ABT";
constexpr const char* kDepartmentBackupExtension = ".AB~";
constexpr const char* kAreaFileName = "LUMO.BER";
constexpr const char* kAreaBackupExtension = ".BE~";
//
// This program's own:
// Exists while the index files may lag behind LUMO.TER.
constexpr const char* kIndexMarkerName = "LUMOIDX.ALT";
// Held locked while a store is open: two programs (the desktop program and
// lumo) that each cache index pages of one store would write stale pages
// over each other's.
constexpr const char* kStoreLockName = "LUMO.LCK";
// The lock that marks a running instance of the desktop program.
constexpr const char* kInstanceLockName = "LumoRask.lck";
// The journal of a character-set switch (settings/character_set_journal.h).
constexpr const char* kCharacterSetJournalName = "LUMOZS.ALT";
constexpr const char* kUidFileName = "LUMO.UID";  // store/appointment_uids.h
constexpr const char* kUidMarksFileName = "LUMOUID.IDX";  // store/uid_marks_file.h
// The server's own text of each resource the sync took from it
// (sync/server_copies.h).
constexpr const char* kServerCopiesFileName = "LUMOSYNC.ICS";
constexpr const char* kSyncStateFileName = "LUMOSYNC.DAT";  // sync/sync_state.h
constexpr const char* kSyncIndexFileName = "LUMOSYNC.IDX";  // sync/state_index_file.h
constexpr const char* kSyncRecordsFileName = "LUMOSYNC.REC";  // sync/sync_record_table.h
// Lies in the folder while `lumo demo` fills it, so that a demo cut short
// is taken again by the next one. Any other writer's change makes the
// folder the user's: opening the store for writing removes it.
constexpr const char* kDemoMarkerName = "LUMODEMO.ALT";

// Converts a-z to A-Z and leaves every other byte (umlauts included) alone.
std::string upperAscii(std::string text);

// Where an installed program's shipped files (G_KAL.GK3, LumoRask.HLP, and
// whatever else ships beside the calendar) lie, relative to the prefix: a
// folder of their own, never the user's data folder share/LumoRask (an
// installation with the prefix ~/.local would otherwise write over the
// user's files). The build installs them there (LUMO_SHIPPED_DATA_DIR in
// cmake/install_dirs.cmake); both must name the same folder.
constexpr const char* kShippedDataFolder = "share/lumorask";

// The directory the program keeps its files in, ending in "/". Unless
// `setProgramDirectory` was called, it is worked out once with
// `resolveProgramDirectory` from the running executable.
std::string programDirectory();
void setProgramDirectory(const std::string& directory);

// The program directory for an executable at `executablePath`:
// 1. the directory named by LUMORASK_DIR, when that is set and not empty;
// 2. the executable's directory, when it is writable and holds G_KAL.GK3
//    (a build tree or a portable copy);
// 3. $XDG_DATA_HOME/LumoRask (default ~/.local/share/LumoRask), created when
//    missing and given a copy of the shipped G_KAL.GK3 (looked for beside
//    the executable and in ../share/lumorask/) when it has none.
// The result ends in "/".
std::string resolveProgramDirectory(const std::string& executablePath);

// The running program's own file (symbolic links resolved); "" when the
// system does not say.
std::string executablePathOfProcess();

// The copy of `name` (G_KAL.GK3, LumoRask.HLP) that ships with the program:
// beside the executable or in ../share/lumorask/ from it; "" when none.
std::string shippedFileName(const std::string& name);

// The directory of the files that ship with an installed program
// (share/lumorask beside the bin/ of the executable), ending in "/";
// "" when there is none.
std::string shippedDataDirectory();
std::string shippedDataDirectoryOf(const std::string& executablePath);

// The help file: LumoRask.HLP of the program directory; when that has none,
// the one shipped with an installed program, which needs no copy. When
// neither exists, the program directory's name, so that the message says
// where the file was expected.
std::string helpFileName();
std::string helpFileNameFor(const std::string& programDir, const std::string& shippedDir);

// An empty name stays empty, an absolute name stays as it is, and a relative
// name is put after the current directory.
std::string expandFileName(const std::string& name);

// Looks for a calendar definition file: `name` gets ".GK3" when its last
// part has no extension, and is looked for as given (relative to the
// current directory), then in the program directory, then in each PATH
// entry. Only an existing file that is not a directory counts. Gives the
// full name of the first hit, or "" when there is none.
std::string findCalendarFile(const std::string& name);
