// A file system for tests that forwards to another and logs, for every read
// and write, the path of the file it went to, so that a test can tell which
// file the n-th operation of a run touches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"

// Wraps each opened or created file in a LoggedFile that appends its path to the lists here before
// passing the call on. The wrappers hold a reference to this object, so it must outlive every file
// it handed out, and the base must outlive both.
class PathLogFileSystem : public FileSystem {
 public:
  explicit PathLogFileSystem(FileSystem& base) : base_(base) {}

  // Paths stand in call order, one entry per call whatever its size or outcome, so the n-th read
  // is reads[n - 1]. Failed calls count too, because the entry is made before the call is
  // forwarded.
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  std::vector<std::string> opens;
  std::vector<std::string> sizes;
  std::vector<std::string> closes;

  // Empties the logs only; files that are already open keep logging, so a test can start counting
  // in the middle of a run.
  void clear() {
    reads.clear();
    writes.clear();
    opens.clear();
    sizes.clear();
    closes.clear();
  }

  // The attempt is logged even if the base refuses it. On failure *file is left untouched and no
  // wrapper is made.
  IoCode open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override {
    opens.push_back(path);
    std::unique_ptr<File> inner;
    IoCode code = base_.open(path, mode, &inner);
    if (code == kIoOk) *file = std::make_unique<LoggedFile>(*this, path, std::move(inner));
    return code;
  }
  // A created file does not appear in opens, but its later reads, writes, size queries and close
  // are logged like those of an opened one.
  IoCode create(const std::string& path, std::unique_ptr<File>* file) override {
    std::unique_ptr<File> inner;
    IoCode code = base_.create(path, &inner);
    if (code == kIoOk) *file = std::make_unique<LoggedFile>(*this, path, std::move(inner));
    return code;
  }
  IoCode remove(const std::string& path) override { return base_.remove(path); }
  IoCode rename(const std::string& from, const std::string& to) override {
    return base_.rename(from, to);
  }
  bool exists(const std::string& path) override { return base_.exists(path); }
  bool isDirectory(const std::string& path) override { return base_.isDirectory(path); }
  IoCode stamp(const std::string& path, std::int64_t* ns) override { return base_.stamp(path, ns); }
  IoCode setStamp(const std::string& path, std::int64_t ns) override {
    return base_.setStamp(path, ns);
  }
  IoCode freeSpace(const std::string& path, std::uint64_t* bytes) override {
    return base_.freeSpace(path, bytes);
  }
  IoCode makeTempFile(const std::string& directory, const std::string& prefix,
                      std::string* path) override {
    return base_.makeTempFile(directory, prefix, path);
  }
  IoCode syncDirectory(const std::string& directory) override {
    return base_.syncDirectory(directory);
  }
  std::string currentDirectory() override { return base_.currentDirectory(); }
  IoCode changeDirectory(const std::string& path) override { return base_.changeDirectory(path); }
  IoCode lockExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return base_.lockExclusive(path, lock);
  }

 private:
  class LoggedFile : public File {
   public:
    LoggedFile(PathLogFileSystem& fs, std::string path, std::unique_ptr<File> inner)
        : fs_(fs), path_(std::move(path)), inner_(std::move(inner)) {}
    IoCode readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
      fs_.reads.push_back(path_);
      return inner_->readAt(offset, buffer, count);
    }
    // A partial read goes into the same list as a full one, so both count towards the n-th read.
    IoCode readSomeAt(std::uint64_t offset, void* buffer, std::size_t count,
                      std::size_t* got) override {
      fs_.reads.push_back(path_);
      return inner_->readSomeAt(offset, buffer, count, got);
    }
    IoCode writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
      fs_.writes.push_back(path_);
      return inner_->writeAt(offset, buffer, count);
    }
    IoCode size(std::uint64_t* bytes) override {
      fs_.sizes.push_back(path_);
      return inner_->size(bytes);
    }
    // Truncating and syncing leave no entry, so writes holds writeAt calls only.
    IoCode truncate(std::uint64_t bytes) override { return inner_->truncate(bytes); }
    IoCode sync() override { return inner_->sync(); }
    // Only the first close is logged, though each one is forwarded. A file destroyed without
    // close() leaves no entry.
    IoCode close() override {
      if (!closed_) fs_.closes.push_back(path_);
      closed_ = true;
      return inner_->close();
    }

   private:
    PathLogFileSystem& fs_;
    std::string path_;
    std::unique_ptr<File> inner_;
    bool closed_ = false;
  };

  FileSystem& base_;
};
