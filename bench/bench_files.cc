// Store directories of the benchmark (see bench_files.h).
#include "bench_files.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

std::string benchRoot() {
  // Always a folder of its own below the configured place, since a run
  // removes it when done.
  const char* configured = std::getenv("LUMO_BENCH_DIR");
  fs::path parent;
  // A variable that is set but empty counts as not set. With "/data" the root becomes
  // "/data/lumo-bench".
  if (configured != nullptr && *configured != '\0') {
    parent = configured;
  } else {
    std::error_code ec;
    parent = fs::temp_directory_path(ec);
    if (ec) parent = "/tmp";
  }
  return (parent / "lumo-bench").string();
}

std::string baseDirectory(const std::string& engine, std::size_t n) {
  return benchRoot() + "/base-" + engine + "-" + std::to_string(n);
}

// Only the marker's existence counts; its content is not read. An error while looking also gives
// false, which leads to a rebuild.
bool baseIsComplete(const std::string& engine, std::size_t n) {
  std::error_code ec;
  return fs::exists(baseDirectory(engine, n) + "/complete", ec);
}

void markBaseComplete(const std::string& engine, std::size_t n) {
  std::ofstream(baseDirectory(engine, n) + "/complete") << n << "\n";
}

bool makeEmptyDirectory(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  // create_directories returns false when the directory already exists, so one that could not be
  // removed is reported as a failure.
  return fs::create_directories(path, ec) && !ec;
}

bool copyStoreFiles(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    // The marker belongs to the base alone and is left out of the copy.
    if (!entry.is_regular_file(ec) || entry.path().filename() == "complete") continue;
    fs::path target = fs::path(to) / entry.path().filename();
    // copy_file hands the bytes to the kernel (copy_file_range), so the
    // copy does not add to the case's peak memory.
    if (!fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec)) break;
    // copy_file leaves the target with a new modification time, so the source's time is set
    // afterwards.
    fs::file_time_type stamp = fs::last_write_time(entry.path(), ec);
    if (ec) break;
    fs::last_write_time(target, stamp, ec);
    if (ec) break;
  }
  // A failed step above leaves `ec` set, and so does a source directory that cannot be opened, in
  // which case the loop body never runs.
  if (ec) {
    *error = "copying " + from + ": " + ec.message();
    return false;
  }
  return true;
}

void removeDirectory(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string newWorkDirectory(const std::string& tag) {
  // The process id keeps concurrent processes apart, the counter the calls within one process, as
  // in "work-lumo-4242-0" and "work-lumo-4242-1".
  static std::atomic<int> serial{0};
  std::string path = benchRoot() + "/work-" + tag + "-" + std::to_string(getpid()) + "-" +
                     std::to_string(serial++);
  makeEmptyDirectory(path);
  return path;
}

