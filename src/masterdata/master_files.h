// Loading and saving the department file LUMO.ABT and the area file
// LUMO.BER in a given directory (the program directory in the program).
//
// Names are converted with the program-wide character set
// (storedCharacterSet()). A missing file is no error: its list starts empty.
// A damaged file is reported in a message box; its list keeps the entries
// before the damage, and the file itself stays as it is until the first save,
// which keeps it as the backup.
//
// Saving replaces the file as a whole through writeFileAtomically, so a
// failed save leaves the previous file in place. Before the first save of a
// run the file is copied to its backup (".AB~", ".BE~"), which therefore
// holds the file as it was at the start of the run.
#pragma once

#include <string>

#include "masterdata/master_data.h"

std::string departmentFilePath(const std::string& directory);
std::string areaFilePath(const std::string& directory);

// Reads both lists from `directory` (ending in "/") under the wait cursor.
// Returns false when a file could not be read or was damaged (the user has
// been told); the lists are usable either way.
bool loadLists(const std::string& directory, MasterData* data);

// Reads one list; false as for loadLists.
bool loadDepartmentList(const std::string& directory, DepartmentList* list);
bool loadAreaList(const std::string& directory, AreaList* list);

// Writes one list to its file; true when the whole list was written.
bool saveList(const std::string& directory, DepartmentList& list);
bool saveList(const std::string& directory, AreaList& list);

// A list written beside its file but not yet in its place: for a change
// that must either happen whole or not at all (deleting a department or an
// area together with its appointments). `prepare` writes the backup (once
// per run) and the new contents into a temporary file, so that a full disk
// shows before anything else is changed; `commit` renames it into place.
// A prepared list that is not committed is removed when it goes.
class PreparedList {
 public:
  PreparedList() = default;
  ~PreparedList();
  PreparedList(const PreparedList&) = delete;
  PreparedList& operator=(const PreparedList&) = delete;

  bool prepare(const std::string& directory, DepartmentList& list);
  bool prepare(const std::string& directory, AreaList& list);
  bool commit();

 private:
  std::string path_;
  std::string temporary_;
};
