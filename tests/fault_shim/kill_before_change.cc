// A preloaded library for crash tests of the real lumo program: with
// LUMO_KILL_BEFORE_CHANGE=n in the environment, the lumo process kills
// itself (SIGKILL, as a power cut or kill -9 would end it) just before its
// n-th change to the file system: a write to a file, a rename, a removal,
// a truncation, a new file, a new stamp. Other processes (the shell that
// starts lumo) are left alone.
// The wrappers below replace the functions themselves.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> changesLeft{-2};  // -2: not yet read, -1: not armed

bool isLumo() {
  const char* name = program_invocation_short_name;
  return name && (std::strcmp(name, "lumo") == 0 || std::strcmp(name, "lumo-exchange") == 0);
}

void beforeChange() {
  long left = changesLeft.load();
  if (left == -2) {
    const char* text = std::getenv("LUMO_KILL_BEFORE_CHANGE");
    left = text && isLumo() ? std::strtol(text, nullptr, 10) : -1;
    changesLeft.store(left);
  }
  if (left < 0) return;
  if (left <= 1) ::kill(::getpid(), SIGKILL);
  changesLeft.store(left - 1);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  beforeChange();
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  beforeChange();
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return real(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd > 2) beforeChange();  // not the messages on the standard streams
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, buffer, count);
}

int rename(const char* from, const char* to) {
  beforeChange();
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int unlink(const char* path) {
  beforeChange();
  static auto real = next<int (*)(const char*)>("unlink");
  return real(path);
}

int ftruncate(int fd, off_t length) {
  beforeChange();
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
  beforeChange();
  static auto real = next<int (*)(int, off_t)>("ftruncate64");
  return real(fd, length);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
  beforeChange();
  static auto real = next<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
  return real(dirfd, path, times, flags);
}

int mkstemps(char* pattern, int suffixLength) {
  beforeChange();
  static auto real = next<int (*)(char*, int)>("mkstemps");
  return real(pattern, suffixLength);
}

int mkstemps64(char* pattern, int suffixLength) {
  beforeChange();
  static auto real = next<int (*)(char*, int)>("mkstemps64");
  return real(pattern, suffixLength);
}

#define LUMO_OPEN_WRAPPER(name)                                              \
  int name(const char* path, int flags, ...) {                              \
    mode_t mode = 0;                                                         \
    if (flags & (O_CREAT | O_TMPFILE)) {                                     \
      va_list args;                                                          \
      va_start(args, flags);                                                 \
      mode = static_cast<mode_t>(va_arg(args, int));                         \
      va_end(args);                                                          \
    }                                                                        \
    if (flags & (O_CREAT | O_TRUNC)) beforeChange();                         \
    static auto real = next<int (*)(const char*, int, ...)>(#name);          \
    return real(path, flags, mode);                                          \
  }
LUMO_OPEN_WRAPPER(open)
LUMO_OPEN_WRAPPER(open64)
#undef LUMO_OPEN_WRAPPER

}  // extern "C"
