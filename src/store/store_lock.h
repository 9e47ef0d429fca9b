// The lock that lets one writer at a time change the files of a data
// directory while readers share them.
//
// LUMO.LCK in the directory carries two locked bytes. The writer byte is
// held exclusively for the whole run of a program that may change any file
// of the directory (the appointment file and its indexes, the department
// and area files, LumoRask.INI). The files byte is held shared by readers
// while they read, and exclusively by the writer while files change: a
// writer from the command line holds it for its whole run; the desktop
// program, which stays open for hours, takes it only for each change and
// leaves the files whole on disk before it lets go (see
// AppointmentStore::shareWithReaders), so that readers work beside it.
#pragma once

#include <memory>
#include <string>

#include "common/file_system.h"

enum class StoreAccess { write, read };

class StoreLock {
 public:
  // Takes the lock for `directory` (ending in "/"), waiting a few seconds
  // for a holder to finish. A writer creates LUMO.LCK; a reader never
  // creates a file and reads a directory without a lock file unlocked.
  // When busy: kIoAccessDenied, and `holder` names the program that holds
  // it («lumorask, Prozess 4711»).
  static IoCode acquire(const std::string& directory, StoreAccess access,
                        std::unique_ptr<StoreLock>* lock, std::string* holder);

  // Whether another process runs as the writer of `directory`.
  static bool writerAlive(const std::string& directory);

  // For the desktop program: the files byte is let go, and taken again for
  // each change with beginChange / endChange.
  void shareBetweenChanges();
  // Takes the files byte for a change (waiting for readers a few seconds).
  IoCode beginChange();
  void endChange();
  bool sharing() const { return sharing_; }
  StoreAccess access() const { return access_; }

 private:
  StoreLock(std::string path, StoreAccess access) : path_(std::move(path)), access_(access) {}

  std::string path_;
  StoreAccess access_;
  std::unique_ptr<FileLock> writer_;
  std::unique_ptr<FileLock> files_;
  bool sharing_ = false;
};

// The name of the program with process id `pid`, as the busy message shows
// it («lumorask, Prozess 4711»).
std::string lockHolderText(long pid);
