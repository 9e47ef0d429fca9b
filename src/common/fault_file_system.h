// A `FileSystem` that forwards to another and injects faults, for tests.
//
// It counts every operation by kind. `failAt(kind, n, code)` makes the n-th
// operation of that kind (counted from 1, from now on) fail with `code`
// without touching the disk; with `times` > 1 the next operations of that
// kind fail too. `stopWritesAfter(n)` simulates a crash: the first n writes
// reach the disk, and from then on every change (write, create, truncate,
// rename, remove, stamp) is silently dropped while reporting success, as if
// the machine had lost power at that point. Reads keep working and see what
// reached the disk. The test then reopens the files through a fresh file
// system and checks what survived.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/file_system.h"

class FaultFileSystem : public FileSystem {
 public:
  enum class Op {
    open, create, read, write, size, truncate, sync, close,
    remove, rename, stamp, setStamp, freeSpace, tempFile, count_
  };

  explicit FaultFileSystem(FileSystem& base) : base_(base) {}

  void failAt(Op op, int n, IoCode code, int times = 1);
  void stopWritesAfter(int writes);
  void reset();

  int count(Op op) const { return counts_[static_cast<int>(op)]; }
  bool stopped() const { return stopped_; }
  // Writes that reached the disk (all kinds of change counted as one each).
  int writesDone() const { return changes_; }

  // Forwarded operations; File objects handed out are wrapped as well.
  IoCode open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override;
  IoCode create(const std::string& path, std::unique_ptr<File>* file) override;
  IoCode remove(const std::string& path) override;
  IoCode rename(const std::string& from, const std::string& to) override;
  bool exists(const std::string& path) override { return base_.exists(path); }
  bool isDirectory(const std::string& path) override { return base_.isDirectory(path); }
  IoCode stamp(const std::string& path, std::int64_t* nanoseconds) override;
  IoCode setStamp(const std::string& path, std::int64_t nanoseconds) override;
  IoCode freeSpace(const std::string& path, std::uint64_t* bytes) override;
  IoCode makeTempFile(const std::string& directory, const std::string& prefix,
                      std::string* path) override;
  IoCode syncDirectory(const std::string& directory) override;
  std::string currentDirectory() override { return base_.currentDirectory(); }
  IoCode changeDirectory(const std::string& path) override { return base_.changeDirectory(path); }
  IoCode lockExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return base_.lockExclusive(path, lock);
  }
  std::string resolvedPath(const std::string& path) override { return base_.resolvedPath(path); }
  IoCode copyAttributes(const std::string& from, const std::string& to) override;
  IoCode cloneFile(const std::string& from, const std::string& to) override;
  void setModelFile(const std::string& model) override { base_.setModelFile(model); }
  IoCode listFiles(const std::string& directory, std::vector<std::string>* names) override {
    return base_.listFiles(directory, names);
  }
  IoCode lockSlot(const std::string& path, int slot, bool exclusive, bool create,
                  std::unique_ptr<FileLock>* lock, long* holder) override {
    return base_.lockSlot(path, slot, exclusive, create, lock, holder);
  }
  long slotHolder(const std::string& path, int slot) override {
    return base_.slotHolder(path, slot);
  }

  // Used by the wrapped files. Returns the injected code for this operation,
  // or 0 when it is to go ahead.
  IoCode tick(Op op);
  // True when a change may reach the disk; counts it.
  bool changeAllowed();

 private:
  struct Failure {
    int at = 0;  // absolute operation count at which failing starts; 0 = none
    int times = 0;
    IoCode code = 0;
  };

  FileSystem& base_;
  std::array<int, static_cast<int>(Op::count_)> counts_{};
  std::array<Failure, static_cast<int>(Op::count_)> failures_{};
  int stopAfter_ = -1;
  int crashNames_ = 0;
  int changes_ = 0;
  bool stopped_ = false;
};
