// Fault injection over a real file system: counted operations, injected
// errors and the "crash" that drops every later change.
#include "common/fault_file_system.h"

#include <cstring>

namespace {

using Op = FaultFileSystem::Op;

// Wraps a real file; after a "crash" its changes are dropped.
class FaultFile : public File {
 public:
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base) : fs_(fs), base_(std::move(base)) {}

  IoCode readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (IoCode code = fs_.tick(Op::read)) return code;
    // A file created after the crash has no contents, so an exact read cannot be met and fails,
    // while readSomeAt reports success with zero bytes.
    if (!base_) return kIoReadFault;
    return base_->readAt(offset, buffer, count);
  }
  IoCode readSomeAt(std::uint64_t offset, void* buffer, std::size_t count,
                    std::size_t* got) override {
    *got = 0;
    if (IoCode code = fs_.tick(Op::read)) return code;
    if (!base_) return kIoOk;
    return base_->readSomeAt(offset, buffer, count, got);
  }
  IoCode writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    // An injected error comes before the crash check, so a failed write uses up none of the
    // changes that stopWritesAfter allows.
    if (IoCode code = fs_.tick(Op::write)) return code;
    // The null test still matters after reset(), which lifts the stop while a file without a base
    // may still be open.
    if (!fs_.changeAllowed() || !base_) return kIoOk;
    return base_->writeAt(offset, buffer, count);
  }
  IoCode size(std::uint64_t* bytes) override {
    *bytes = 0;
    if (IoCode code = fs_.tick(Op::size)) return code;
    if (!base_) return kIoOk;
    return base_->size(bytes);
  }
  IoCode truncate(std::uint64_t bytes) override {
    if (IoCode code = fs_.tick(Op::truncate)) return code;
    if (!fs_.changeAllowed() || !base_) return kIoOk;
    return base_->truncate(bytes);
  }
  IoCode sync() override {
    // A sync is counted by kind but is no change: it never moves the crash point and is still
    // forwarded after it.
    if (IoCode code = fs_.tick(Op::sync)) return code;
    return base_ ? base_->sync() : kIoOk;
  }
  IoCode close() override {
    // A repeated close succeeds without being counted, even when the first one reported an
    // injected error.
    if (closed_) return kIoOk;
    closed_ = true;
    if (IoCode code = fs_.tick(Op::close)) {
      // The real file is closed even when the failure is injected, so no handle stays open; the
      // injected code is what the caller sees.
      if (base_) base_->close();
      return code;
    }
    return base_ ? base_->close() : kIoOk;
  }

 private:
  FaultFileSystem& fs_;
  std::unique_ptr<File> base_;  // null for a file created after the crash
  bool closed_ = false;
};

}  // namespace

// Turns the relative n into an absolute count. With 3 writes already counted, n = 2 and times = 2
// set `at` to 5: writes 5 and 6 fail, write 7 goes through. Each kind holds one failure, so a
// second call replaces the first.
void FaultFileSystem::failAt(Op op, int n, IoCode code, int times) {
  Failure& failure = failures_[static_cast<int>(op)];
  failure.at = counts_[static_cast<int>(op)] + n;
  failure.times = times;
  failure.code = code;
}

// With 4 changes done, an argument of 3 sets the limit to 7: three more pass and the next is
// dropped. Only that dropped change turns stopped() true, whereas zero or less stops at once. A
// positive argument also lifts an earlier stop.
void FaultFileSystem::stopWritesAfter(int writes) {
  stopAfter_ = changes_ + writes;
  stopped_ = writes <= 0;
}

// crashNames_ is left alone, so invented temporary names stay distinct across several simulated
// crashes.
void FaultFileSystem::reset() {
  counts_.fill(0);
  failures_.fill(Failure{});
  stopAfter_ = -1;
  changes_ = 0;
  stopped_ = false;
}

IoCode FaultFileSystem::tick(Op op) {
  int index = static_cast<int>(op);
  // Counted before the comparison, so failed operations count too and a failure window of several
  // calls runs out by itself.
  int n = ++counts_[index];
  Failure& failure = failures_[index];
  if (failure.at != 0 && n >= failure.at && n < failure.at + failure.times) return failure.code;
  return kIoOk;
}

bool FaultFileSystem::changeAllowed() {
  if (stopped_) return false;
  // A negative limit means no crash is planned. Once the limit is hit, stopped_ latches, and
  // dropped changes no longer raise changes_.
  if (stopAfter_ >= 0 && changes_ >= stopAfter_) {
    stopped_ = true;
    return false;
  }
  ++changes_;
  return true;
}

IoCode FaultFileSystem::open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) {
  if (IoCode code = tick(Op::open)) return code;
  std::unique_ptr<File> base;
  IoCode code = base_.open(path, mode, &base);
  if (code != kIoOk) return code;
  *file = std::make_unique<FaultFile>(*this, std::move(base));
  return kIoOk;
}

IoCode FaultFileSystem::create(const std::string& path, std::unique_ptr<File>* file) {
  if (IoCode code = tick(Op::create)) return code;
  if (!changeAllowed()) {
    // After the crash nothing is created on disk; an existing file is left
    // as it was, and the program writes into the void.
    *file = std::make_unique<FaultFile>(*this, nullptr);
    return kIoOk;
  }
  std::unique_ptr<File> base;
  IoCode code = base_.create(path, &base);
  if (code != kIoOk) return code;
  *file = std::make_unique<FaultFile>(*this, std::move(base));
  return kIoOk;
}

IoCode FaultFileSystem::remove(const std::string& path) {
  if (IoCode code = tick(Op::remove)) return code;
  // A dropped removal reports success whether or not the path exists, since the base is never
  // asked.
  if (!changeAllowed()) return kIoOk;
  return base_.remove(path);
}

IoCode FaultFileSystem::rename(const std::string& from, const std::string& to) {
  if (IoCode code = tick(Op::rename)) return code;
  if (!changeAllowed()) return kIoOk;
  return base_.rename(from, to);
}

IoCode FaultFileSystem::stamp(const std::string& path, std::int64_t* nanoseconds) {
  if (IoCode code = tick(Op::stamp)) return code;
  return base_.stamp(path, nanoseconds);
}

IoCode FaultFileSystem::setStamp(const std::string& path, std::int64_t nanoseconds) {
  if (IoCode code = tick(Op::setStamp)) return code;
  if (!changeAllowed()) return kIoOk;
  return base_.setStamp(path, nanoseconds);
}

IoCode FaultFileSystem::freeSpace(const std::string& path, std::uint64_t* bytes) {
  if (IoCode code = tick(Op::freeSpace)) return code;
  return base_.freeSpace(path, bytes);
}

IoCode FaultFileSystem::makeTempFile(const std::string& directory, const std::string& prefix,
                                     std::string* path) {
  if (IoCode code = tick(Op::tempFile)) return code;
  if (!changeAllowed()) {
    // After the crash no file appears; the name is one no real temporary
    // file has (mkstemp gives six characters).
    std::string dir = directory;
    // For "/tmp" and "WG" the first invented name is "/tmp/WGcrash1"; an empty directory gives the
    // bare "WGcrash1".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    *path = dir + prefix + "crash" + std::to_string(++crashNames_);
    return kIoOk;
  }
  return base_.makeTempFile(directory, prefix, path);
}

IoCode FaultFileSystem::copyAttributes(const std::string& from, const std::string& to) {
  // There is no tick here, so failAt cannot reach this operation, yet it uses up one of the
  // changes allowed before a crash.
  if (!changeAllowed()) return kIoOk;
  return base_.copyAttributes(from, to);
}

IoCode FaultFileSystem::cloneFile(const std::string& from, const std::string& to) {
  // A clone is counted as a write, so it shifts the n that failAt needs for a later Op::write, and
  // it is one change however large the file is.
  if (IoCode code = tick(Op::write)) return code;
  if (!changeAllowed()) return kIoOk;
  return base_.cloneFile(from, to);
}

IoCode FaultFileSystem::syncDirectory(const std::string& directory) {
  // Shares its count with the sync of open files; a test aiming at a directory sync must count
  // both.
  if (IoCode code = tick(Op::sync)) return code;
  return base_.syncDirectory(directory);
}
