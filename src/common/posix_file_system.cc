// The file-system interface on POSIX calls (pread/pwrite, rename, stat,
// statvfs, mkstemp).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <dirent.h>
#include <map>
#include <unistd.h>
#include <vector>

#include "common/file_system.h"

namespace {

// Owns one descriptor, with -1 marking it as closed. Offsets are passed with each read and write,
// so calls share no file position and may come in whatever order.
class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { close(); }

  // Turns a short read into an error on top of readSomeAt. Reading 100 bytes at offset 50 of a
  // 120-byte file gets 70 bytes, so the result is 100 although the 70 bytes are already in the
  // buffer.
  IoCode readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    std::size_t got = 0;
    IoCode code = readSomeAt(offset, buffer, count, &got);
    if (code != kIoOk) return code;
    return got == count ? kIoOk : kIoReadFault;
  }

  IoCode readSomeAt(std::uint64_t offset, void* buffer, std::size_t count,
                    std::size_t* got) override {
    *got = 0;
    if (fd_ < 0) return kIoBadHandle;
    char* out = static_cast<char*>(buffer);
    while (*got < count) {
      // pread may return fewer bytes than asked before the end of the file, so each round
      // continues behind what has already arrived.
      ssize_t n = ::pread(fd_, out + *got, count - *got, static_cast<off_t>(offset + *got));
      if (n < 0) {
        // A signal before the first byte is no error; the same piece is asked for again.
        if (errno == EINTR) continue;
        return errno == EBADF ? kIoBadHandle : kIoReadFault;
      }
      // Zero bytes mean end of file. That counts as success here, and `*got` tells the caller how
      // far the read came.
      if (n == 0) break;
      *got += static_cast<std::size_t>(n);
    }
    return kIoOk;
  }

  IoCode writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    if (fd_ < 0) return kIoBadHandle;
    const char* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        // The `writing` flag turns an unmapped errno into 101, while a read-only file system still
        // shows as 150.
        return ioCodeFromErrno(errno, true);
      }
      // A write that makes no progress ends as a fault, since repeating it could loop forever.
      if (n == 0) return kIoWriteFault;
      done += static_cast<std::size_t>(n);
    }
    return kIoOk;
  }

  // Asks the open descriptor and not a path, so the answer stays right when the file has been
  // renamed meanwhile.
  IoCode size(std::uint64_t* bytes) override {
    struct stat st;
    if (fd_ < 0) return kIoBadHandle;
    if (::fstat(fd_, &st) != 0) return ioCodeFromErrno(errno);
    *bytes = static_cast<std::uint64_t>(st.st_size);
    return kIoOk;
  }

  // Cuts the file or, when `bytes` lies beyond the end, extends it with zero bytes.
  IoCode truncate(std::uint64_t bytes) override {
    if (fd_ < 0) return kIoBadHandle;
    if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) return ioCodeFromErrno(errno, true);
    return kIoOk;
  }

  IoCode sync() override {
    if (fd_ < 0) return kIoBadHandle;
    // fdatasync flushes the data and the metadata needed to read it back, such as a changed size,
    // but may leave out the time stamps.
    if (::fdatasync(fd_) != 0) return ioCodeFromErrno(errno, true);
    return kIoOk;
  }

  IoCode close() override {
    if (fd_ < 0) return kIoOk;
    int rc = ::close(fd_);
    // The descriptor is given up even when close reports an error: its number may soon belong to
    // another file, and a second close would hit that one. Later reads and writes then give
    // kIoBadHandle.
    fd_ = -1;
    return rc == 0 ? kIoOk : ioCodeFromErrno(errno, true);
  }

 private:
  int fd_;
};

// The files whose mode and group new files beside them take.
std::vector<std::string>& modelFiles() {
  static auto* models = new std::vector<std::string>;
  return *models;
}

std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The mode and group a new file at `path` is to have; false when no model
// file lies in its directory.
bool modelFor(const std::string& path, mode_t* mode, gid_t* group) {
  const std::string directory = directoryPart(path);
  for (const std::string& model : modelFiles()) {
    bool beside = directoryPart(model) == directory;
    if (!beside) {
      char* real = ::realpath(model.c_str(), nullptr);
      if (real) {
        beside = directoryPart(real) == directory;
        std::free(real);
      }
    }
    struct stat st;
    if (!beside || ::stat(model.c_str(), &st) != 0) continue;
    *mode = st.st_mode & 0666;
    *group = st.st_gid;
    return true;
  }
  return false;
}

// Gives a file just made (still empty, and no wider than 0600) the model's
// group and then its mode.
void takeModel(int fd, mode_t mode, gid_t group) {
  // The group first: changing it may clear set-id bits. A group the user
  // may not give is left as it is.
  if (::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    // Not a member of the model's group: the group bits would then open
    // the file to the wrong group.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_gid != group) mode &= ~static_cast<mode_t>(0070);
  }
  ::fchmod(fd, mode);
}

// Opens `path` with O_CREAT in `flags`: a file made new takes its model's
// mode and group before anything is written into it.
int openCreating(const std::string& path, int flags, mode_t fallback) {
  mode_t mode = 0;
  gid_t group = 0;
  if (!modelFor(path, &mode, &group)) return ::open(path.c_str(), flags | O_CLOEXEC, fallback);
  for (;;) {
    int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      takeModel(fd, mode, group);
      return fd;
    }
    if (errno == EINTR) continue;
    if (errno != EEXIST) return -1;
    // There already: it keeps what it has.
    fd = ::open(path.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
}

IoCode openFd(const std::string& path, int flags, std::unique_ptr<File>* file) {
  int fd;
  do {
    fd = (flags & O_CREAT) ? openCreating(path, flags, 0644)
                           : ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ioCodeFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kIoAccessDenied;
  }
  *file = std::make_unique<PosixFile>(fd);
  return kIoOk;
}

}  // namespace

IoCode PosixFileSystem::open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) {
  return openFd(path, mode == OpenMode::read ? O_RDONLY : O_RDWR, file);
}

// O_TRUNC empties an existing file at once, before anything new is written. A caller that must
// keep the old contents until the new ones are complete has to write another file and rename it.
IoCode PosixFileSystem::create(const std::string& path, std::unique_ptr<File>* file) {
  return openFd(path, O_RDWR | O_CREAT | O_TRUNC, file);
}

IoCode PosixFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return ioCodeFromErrno(errno);
  return kIoOk;
}

// Both names must lie on the same file system; otherwise EXDEV comes back as kIoNotSameDevice.
IoCode PosixFileSystem::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return ioCodeFromErrno(errno);
  return kIoOk;
}

// stat follows symbolic links, so a dangling link counts as missing, as does a path that cannot be
// examined.
bool PosixFileSystem::exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoCode PosixFileSystem::stamp(const std::string& path, std::int64_t* nanoseconds) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ioCodeFromErrno(errno);
  *nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return kIoOk;
}

IoCode PosixFileSystem::setStamp(const std::string& path, std::int64_t nanoseconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time alone; only the modification time in the second entry is
  // set.
  times[0].tv_nsec = UTIME_OMIT;
  // Splits the stamp into seconds and the rest: 1500000000 becomes 1 second and 500000000
  // nanoseconds.
  times[1].tv_sec = static_cast<time_t>(nanoseconds / 1000000000LL);
  times[1].tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return ioCodeFromErrno(errno, true);
  return kIoOk;
}

// Counts the blocks open to ordinary users (f_bavail), without those reserved for the superuser,
// and multiplies them by the fragment size, the unit of that count.
IoCode PosixFileSystem::freeSpace(const std::string& path, std::uint64_t* bytes) {
  struct statvfs vfs;
  if (::statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0) return ioCodeFromErrno(errno);
  *bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return kIoOk;
}

IoCode PosixFileSystem::makeTempFile(const std::string& directory, const std::string& prefix,
                                     std::string* path) {
  std::string dir = directory;
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    dir = (tmp && *tmp) ? tmp : "/tmp";
  }
  if (dir.back() != '/') dir += '/';
  const std::string ending = kTemporaryEnding;
  std::string pattern = dir + prefix + "XXXXXX" + ending;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemps(name.data(), static_cast<int>(ending.size()));
  if (fd < 0) return ioCodeFromErrno(errno, true);
  // mkstemp makes the file private (0600). A temp file in a named directory
  // is renamed over a data file there, which would silently lose the read
  // access other users and the DOS edition had; it gets the mode of the
  // store it belongs to, or else the mode that create() gives. Files in the
  // system's temp directory stay private.
  mode_t mode = 0;
  gid_t group = 0;
  if (!directory.empty() && modelFor(name.data(), &mode, &group)) {
    takeModel(fd, mode, group);
  } else if (!directory.empty()) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
  }
  ::close(fd);
  *path = name.data();
  return kIoOk;
}

IoCode PosixFileSystem::syncDirectory(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ioCodeFromErrno(errno);
  int rc = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  int err = errno;
  ::close(fd);
  return rc == 0 ? kIoOk : ioCodeFromErrno(err, true);
}

std::string PosixFileSystem::currentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  // The buffer has room for PATH_MAX bytes and the terminator. On failure the root stands in, so
  // the result still ends in "/" and a name can be put straight after it.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  std::string dir = buffer.data();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

IoCode PosixFileSystem::changeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) != 0) return ioCodeFromErrno(errno);
  return kIoOk;
}

namespace {

// A write lock with fcntl on a file of its own. It excludes other processes
// but not this one, so that a program may open its store while an older
// object of it still goes (a test reopening, a reopen by assignment). Since
// closing any descriptor of the file drops a process's fcntl locks, nothing
// but the lock itself opens the lock file.
class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

IoCode PosixFileSystem::lockExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return ioCodeFromErrno(errno);
  // The zeroed start and length cover the whole file, as length 0 means up to the end however far
  // it grows.
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;
  if (::fcntl(fd, F_SETLK, &request) != 0) {
    const int err = errno;
    ::close(fd);
    // POSIX allows either errno for a lock held elsewhere; both become the one code callers check
    // for.
    return (err == EACCES || err == EAGAIN) ? kIoAccessDenied : ioCodeFromErrno(err);
  }
  *lock = std::make_unique<PosixFileLock>(fd);
  return kIoOk;
}

std::string PosixFileSystem::resolvedPath(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself. A plain file whose parent directory is a link therefore keeps
  // its path as given; only a link in the last part is resolved.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;  // a dangling link: written as it stands
  std::string resolved = real;
  std::free(real);
  return resolved;
}

IoCode PosixFileSystem::copyAttributes(const std::string& from, const std::string& to) {
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return ioCodeFromErrno(errno);
  // The group first: changing it may clear set-id bits, which the mode then
  // puts back. A group the user may not give is left as it is.
  if (::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) {
    return ioCodeFromErrno(errno);
  }
  // The mask keeps the permission, set-id and sticky bits and drops the file type, which chmod
  // does not take.
  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return ioCodeFromErrno(errno, true);
  return kIoOk;
}

IoCode PosixFileSystem::cloneFile(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return ioCodeFromErrno(errno);
  const int target = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
  if (target < 0) {
    const int err = errno;
    ::close(source);
    return ioCodeFromErrno(err);
  }
  IoCode code = kIoOk;
  if (::ioctl(target, FICLONE, source) != 0) {
    // ext4, tmpfs, two file systems: no clone here, the caller copies.
    const int err = errno;
    code = err == EOPNOTSUPP || err == ENOTTY || err == EXDEV || err == EINVAL || err == ENOSYS
               ? kIoCloneUnsupported
               : ioCodeFromErrno(err, true);
  } else if (::fsync(target) != 0) {
    code = ioCodeFromErrno(errno, true);
  }
  ::close(target);
  ::close(source);
  return code;
}

void PosixFileSystem::setModelFile(const std::string& model) {
  auto& models = modelFiles();
  // Folders that are gone name nothing any more (a program that opens many
  // folders in turn, such as a test run, keeps the list short).
  models.erase(std::remove_if(models.begin(), models.end(),
                              [](const std::string& known) {
                                struct stat st;
                                return ::stat(directoryPart(known).c_str(), &st) != 0;
                              }),
               models.end());
  if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
}

IoCode PosixFileSystem::listFiles(const std::string& directory, std::vector<std::string>* names) {
  names->clear();
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return ioCodeFromErrno(errno);
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The entry type saves a stat call per name. File systems that do not supply it report
    // DT_UNKNOWN, and those entries are examined below. Symbolic links are left out either way,
    // even when they point to regular files.
    if (entry->d_type == DT_REG) {
      names->push_back(name);
      continue;
    }
    if (entry->d_type != DT_UNKNOWN) continue;
    struct stat st;
    const std::string path = (directory.empty() ? std::string("./") : directory) +
                             (directory.empty() || directory.back() == '/' ? "" : "/") + name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(name);
  }
  ::closedir(dir);
  return kIoOk;
}

namespace {

// fcntl locks belong to the process and go when any descriptor of the file
// is closed; so every lock of one file shares one descriptor, kept while a
// lock of it is held, and each slot holds the strongest lock asked for.
struct SharedLockFile {
  pid_t owner = 0;  // a forked child inherits the table but not the locks
  int fd = -1;
  // False when the file could be opened only for reading; such a descriptor can carry shared locks
  // but no exclusive ones.
  bool writable = false;
  // The kernel keeps just one lock per byte for a process, so the holds are counted here. With (2,
  // 1) the byte is write-locked and stays so until the exclusive hold goes.
  std::map<int, std::pair<int, int>> slots;  // slot -> (shared, exclusive) holds
};

std::map<std::string, SharedLockFile>& lockFiles() {
  // Never destroyed: locks held by static objects go after it at exit.
  static auto* files = new std::map<std::string, SharedLockFile>;
  return *files;
}

// Sets, converts or (F_UNLCK) releases the lock on the single byte at offset `slot`, without
// waiting. The byte need not exist in the file.
bool setSlot(int fd, int slot, short type, long* holder) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = slot;
  request.l_len = 1;
  if (::fcntl(fd, F_SETLK, &request) == 0) return true;
  if (holder) {
    // Asks who is in the way. The other process may have let go since the failed attempt, and then
    // the holder is 0.
    struct flock probe {};
    probe.l_type = type;
    probe.l_whence = SEEK_SET;
    probe.l_start = slot;
    probe.l_len = 1;
    *holder = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
  }
  return false;
}

class SlotLock : public FileLock {
 public:
  SlotLock(std::string path, int slot, bool exclusive)
      : path_(std::move(path)), slot_(slot), exclusive_(exclusive) {}
  ~SlotLock() override {
    auto& files = lockFiles();
    auto it = files.find(path_);
    // In a forked child the entry still names the parent as owner. The child holds none of these
    // locks, so it leaves the entry alone.
    if (it == files.end() || it->second.owner != ::getpid()) return;
    SharedLockFile& file = it->second;
    auto& holds = file.slots[slot_];
    (exclusive_ ? holds.second : holds.first) -= 1;
    // While an exclusive hold remains the write lock must stay. Otherwise (1, 1) losing its
    // exclusive hold becomes (1, 0), and the lock is converted to a shared one without a gap.
    if (holds.second == 0) {
      setSlot(file.fd, slot_, holds.first > 0 ? F_RDLCK : F_UNLCK, nullptr);
      if (holds.first == 0) file.slots.erase(slot_);
    }
    // The descriptor may be closed only after the last hold of every slot is gone, since closing
    // it drops all locks on the file.
    if (file.slots.empty()) {
      ::close(file.fd);
      files.erase(it);
    }
  }

 private:
  std::string path_;
  int slot_;
  bool exclusive_;
};

}  // namespace

IoCode PosixFileSystem::lockSlot(const std::string& path, int slot, bool exclusive, bool create,
                                 std::unique_ptr<FileLock>* lock, long* holder) {
  if (holder) *holder = 0;
  auto& files = lockFiles();
  auto it = files.find(path);
  if (it != files.end() && it->second.owner != ::getpid()) {
    ::close(it->second.fd);
    files.erase(it);
    it = files.end();
  }
  if (it == files.end()) {
    SharedLockFile file;
    file.owner = ::getpid();
    file.fd = create ? openCreating(path, O_RDWR | O_CREAT, 0644)
                     : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    file.writable = file.fd >= 0;
    if (file.fd < 0 && !exclusive && (errno == EACCES || errno == EROFS)) {
      file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (file.fd < 0) {
      // A folder (or lock file) this user may only read: no other program
      // holds anything, the folder cannot be written.
      if (exclusive && (errno == EACCES || errno == EPERM || errno == EROFS))
        return kIoWriteProtected;
      return ioCodeFromErrno(errno);
    }
    it = files.emplace(path, file).first;
  }
  SharedLockFile& file = it->second;
  if (exclusive && !file.writable) return kIoWriteProtected;
  auto& holds = file.slots[slot];
  const bool held = exclusive ? holds.second > 0 : holds.first + holds.second > 0;
  if (!held && !setSlot(file.fd, slot, exclusive ? F_WRLCK : F_RDLCK, holder)) {
    if (holds.first + holds.second == 0) file.slots.erase(slot);
    if (file.slots.empty()) {
      ::close(file.fd);
      files.erase(it);
    }
    return kIoAccessDenied;
  }
  (exclusive ? holds.second : holds.first) += 1;
  *lock = std::make_unique<SlotLock>(path, slot, exclusive);
  return kIoOk;
}

long PosixFileSystem::slotHolder(const std::string& path, int slot) {
  auto known = lockFiles().find(path);
  const bool own = known != lockFiles().end() && known->second.owner == ::getpid();
  // Closing a descriptor of the file would drop this process's own locks
  // on it: a file this process locks is probed through its descriptor.
  int fd = own ? known->second.fd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct flock probe {};
  // A write lock conflicts with shared and exclusive locks alike, so the probe finds either kind.
  // F_GETLK does not report locks of the calling process.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = slot;
  probe.l_len = 1;
  const long holder = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
  if (!own) ::close(fd);
  return holder;
}

namespace {
PosixFileSystem posixFileSystem;
FileSystem* currentFileSystem = &posixFileSystem;
}  // namespace

FileSystem& fileSystem() { return *currentFileSystem; }

// Scopes nest and must end in reverse order, as each puts back the pointer it found. The
// replacement is not owned and must outlive the scope.
ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(currentFileSystem) {
  currentFileSystem = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() { currentFileSystem = previous_; }

// Reads through the current file system, so an installed replacement sees this too. The size is
// taken first; if the file shrinks before the read, the result is 100.
IoCode readWholeFile(const std::string& path, std::string* contents) {
  std::unique_ptr<File> file;
  IoCode code = fileSystem().open(path, OpenMode::read, &file);
  if (code != kIoOk) return code;
  std::uint64_t bytes = 0;
  code = file->size(&bytes);
  if (code != kIoOk) return code;
  contents->assign(static_cast<std::size_t>(bytes), '\0');
  if (bytes == 0) return kIoOk;
  return file->readAt(0, &(*contents)[0], contents->size());
}

bool isOwnTemporaryName(const std::string& name) {
  const std::string prefix = "WG";
  const std::string ending = kTemporaryEnding;
  if (name.size() != prefix.size() + 6 + ending.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - ending.size(), ending.size(), ending) != 0) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + 6; ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Keeps the slash so that a name can be appended directly: "a/b.txt" gives "a/".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
