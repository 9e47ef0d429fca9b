// The writer and files bytes of LUMO.LCK.
#include "store/store_lock.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "store/appointment_store.h"

namespace {

constexpr int kWriterSlot = 0;
constexpr int kFilesSlot = 1;
// How long a program waits for another to finish before it reports the
// store busy: long enough for a change or a short command, short enough
// for a script to be told. LUMO_LOCK_WAIT (milliseconds) sets another.
constexpr long kDefaultWaitMs = 2000;
constexpr auto kPoll = std::chrono::milliseconds(10);

std::chrono::milliseconds waitTime() {
  const char* text = std::getenv("LUMO_LOCK_WAIT");
  if (!text || !*text) return std::chrono::milliseconds(kDefaultWaitMs);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 600000) return std::chrono::milliseconds(kDefaultWaitMs);
  return std::chrono::milliseconds(value);
}

// Takes one byte, trying again until the wait time has passed.
IoCode takeSlot(const std::string& path, int slot, bool exclusive, bool create,
                std::unique_ptr<FileLock>* lock, long* holder) {
  const auto until = std::chrono::steady_clock::now() + waitTime();
  for (;;) {
    const IoCode code = fileSystem().lockSlot(path, slot, exclusive, create, lock, holder);
    if (code != kIoAccessDenied || std::chrono::steady_clock::now() >= until) return code;
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace

std::string lockHolderText(long pid) {
  std::string name;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::getline(comm, name);
  if (name.empty()) name = "unbekanntes Programm";
  return pid > 0 ? name + ", Prozess " + std::to_string(pid) : name;
}

IoCode StoreLock::acquire(const std::string& directory, StoreAccess access,
                          std::unique_ptr<StoreLock>* lock, std::string* holder) {
  const std::string path = directory + kStoreLockName;
  // The lock file, like every file made beside the store, takes the mode
  // and group of LUMO.TER.
  fileSystem().setModelFile(directory + kDataFileName);
  std::unique_ptr<StoreLock> made(new StoreLock(path, access));
  long pid = 0;
  if (access == StoreAccess::write) {
    IoCode code = takeSlot(path, kWriterSlot, true, true, &made->writer_, &pid);
    if (code == kIoOk) code = takeSlot(path, kFilesSlot, true, true, &made->files_, &pid);
    if (code == kIoAccessDenied && holder) *holder = lockHolderText(pid);
    if (code != kIoOk) return code;
  } else {
    if (!fileSystem().exists(path)) {
      *lock = std::move(made);
      return kIoOk;
    }
    const IoCode code = takeSlot(path, kFilesSlot, false, false, &made->files_, &pid);
    if (code == kIoAccessDenied) {
      if (holder) *holder = lockHolderText(pid);
      return code;
    }
    // A lock file that cannot be opened (another user's) locks nothing.
  }
  *lock = std::move(made);
  return kIoOk;
}

bool StoreLock::writerAlive(const std::string& directory) {
  return fileSystem().slotHolder(directory + kStoreLockName, kWriterSlot) != 0;
}

void StoreLock::shareBetweenChanges() {
  if (access_ != StoreAccess::write) return;
  sharing_ = true;
  files_.reset();
}

IoCode StoreLock::beginChange() {
  if (!sharing_ || files_) return kIoOk;
  long pid = 0;
  return takeSlot(path_, kFilesSlot, true, true, &files_, &pid);
}

void StoreLock::endChange() {
  if (sharing_) files_.reset();
}
