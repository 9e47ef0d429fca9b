// The file-system interface through which the core does all its file I/O.
//
// `PosixFileSystem` is the real one; `FaultFileSystem` wraps another and
// injects errors or a "crash" (see fault_file_system.h). Every call reports an
// `IoCode` (0 for success); results come back through output arguments. A
// read or write that moves fewer bytes than asked is a failure (100 / 101).
//
// One `FileSystem` is current for the whole process (`fileSystem()`); tests
// install their own with `ScopedFileSystem`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/io_error.h"

class File {
 public:
  virtual ~File() = default;
  // Reads exactly `count` bytes at `offset`; fewer (end of file) is 100.
  virtual IoCode readAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  // Reads up to `count` bytes; `*got` tells how many. Only errors fail.
  virtual IoCode readSomeAt(std::uint64_t offset, void* buffer, std::size_t count,
                            std::size_t* got) = 0;
  virtual IoCode writeAt(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
  virtual IoCode size(std::uint64_t* bytes) = 0;
  virtual IoCode truncate(std::uint64_t bytes) = 0;
  // Makes what was written durable (fsync).
  virtual IoCode sync() = 0;
  // Closing twice is harmless; the destructor closes too.
  virtual IoCode close() = 0;
};

enum class OpenMode { read, readWrite };

// An advisory lock held for the lifetime of the object.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file.
  virtual IoCode open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) = 0;
  // Creates a file, or empties an existing one, and opens it read-write.
  virtual IoCode create(const std::string& path, std::unique_ptr<File>* file) = 0;
  virtual IoCode remove(const std::string& path) = 0;
  // Renames, replacing an existing `to` (atomic on POSIX).
  virtual IoCode rename(const std::string& from, const std::string& to) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // Modification time in nanoseconds since the epoch.
  virtual IoCode stamp(const std::string& path, std::int64_t* nanoseconds) = 0;
  virtual IoCode setStamp(const std::string& path, std::int64_t nanoseconds) = 0;
  // Free bytes on the file system that holds `path` (a file or directory).
  virtual IoCode freeSpace(const std::string& path, std::uint64_t* bytes) = 0;
  // Creates a new, empty, uniquely named file whose name starts with
  // `prefix` in `directory` (empty: the system's temp directory).
  virtual IoCode makeTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) = 0;
  // Makes what renames and removes did in `directory` durable.
  virtual IoCode syncDirectory(const std::string& directory) = 0;
  virtual std::string currentDirectory() = 0;
  virtual IoCode changeDirectory(const std::string& path) = 0;
  // Takes an exclusive lock on `path` (created when missing) without
  // waiting. kIoAccessDenied when another process holds it; the locks of
  // one process do not exclude each other.
  virtual IoCode lockExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) = 0;

  // The file a rewrite of `path` must replace: the final target when `path`
  // is a symbolic link (the link itself stays), else `path`.
  virtual std::string resolvedPath(const std::string& path) { return path; }
  // Gives `to` the permission bits and, where the user may, the group of
  // `from`: a file written anew keeps what the user set on the old one.
  virtual IoCode copyAttributes(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return kIoOk;
  }
  // Makes `to` (an existing, empty file) a copy-on-write clone of `from`
  // where the file system offers one (FICLONE): instant, whatever the size.
  // kIoCloneUnsupported where it does not; the caller then copies.
  virtual IoCode cloneFile(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return kIoCloneUnsupported;
  }
  // From now on, new files made in the directory of `model` (or in that of
  // its link target) take the permission bits and, where the user may, the
  // group of `model` from their first byte, never wider: create() of a file
  // not yet there, makeTempFile() and the lock files of lockSlot(). Nothing
  // changes while `model` does not exist.
  virtual void setModelFile(const std::string& model) { (void)model; }
  // The names of the entries of `directory` that are regular files.
  virtual IoCode listFiles(const std::string& directory, std::vector<std::string>* names) {
    (void)directory;
    names->clear();
    return kIoOk;
  }
  // Locks byte `slot` of `path` shared or exclusively without waiting. With
  // `create` the file is made when missing; without it a missing file is 2.
  // kIoAccessDenied when another process holds a conflicting lock; its
  // process id then goes to `holder` (when given). kIoWriteProtected for an
  // exclusive lock on a file this user may not write (a read-only folder). Locks of one process
  // share one descriptor and do not exclude each other.
  virtual IoCode lockSlot(const std::string& path, int slot, bool exclusive, bool create,
                          std::unique_ptr<FileLock>* lock, long* holder) {
    (void)slot;
    (void)exclusive;
    (void)create;
    (void)holder;
    return lockExclusive(path, lock);
  }
  // The process id of another process holding a lock on byte `slot`, or 0.
  virtual long slotHolder(const std::string& path, int slot) {
    (void)path;
    (void)slot;
    return 0;
  }
};

class PosixFileSystem : public FileSystem {
 public:
  IoCode open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override;
  IoCode create(const std::string& path, std::unique_ptr<File>* file) override;
  IoCode remove(const std::string& path) override;
  IoCode rename(const std::string& from, const std::string& to) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  IoCode stamp(const std::string& path, std::int64_t* nanoseconds) override;
  IoCode setStamp(const std::string& path, std::int64_t nanoseconds) override;
  IoCode freeSpace(const std::string& path, std::uint64_t* bytes) override;
  IoCode makeTempFile(const std::string& directory, const std::string& prefix,
                      std::string* path) override;
  IoCode syncDirectory(const std::string& directory) override;
  std::string currentDirectory() override;
  IoCode changeDirectory(const std::string& path) override;
  IoCode lockExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) override;
  std::string resolvedPath(const std::string& path) override;
  IoCode copyAttributes(const std::string& from, const std::string& to) override;
  IoCode cloneFile(const std::string& from, const std::string& to) override;
  void setModelFile(const std::string& model) override;
  IoCode listFiles(const std::string& directory, std::vector<std::string>* names) override;
  IoCode lockSlot(const std::string& path, int slot, bool exclusive, bool create,
                  std::unique_ptr<FileLock>* lock, long* holder) override;
  long slotHolder(const std::string& path, int slot) override;
};

FileSystem& fileSystem();

class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& replacement);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// The temporary files the program makes in a folder are named by
// makeTempFile: the prefix ("WG"), the six letters and digits of mkstemp and
// this ending, which no file of a user has. Only names of that form are
// ever removed as leftovers of a run cut short.
constexpr const char* kTemporaryEnding = ".lumo-tmp";
// `name` (without directory) is one makeTempFile gives with the prefix "WG".
bool isOwnTemporaryName(const std::string& name);

// Reads a whole file into `contents`.
IoCode readWholeFile(const std::string& path, std::string* contents);
// The directory part of a path, with its trailing "/" ("" for a bare name).
std::string directoryOf(const std::string& path);
