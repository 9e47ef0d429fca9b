/*
 * Opens the password file, checks its type, owner, mode and size, and only then reads it and cuts
 * out the first line. Each failed check sets the message and clears `ok`, so that all paths after
 * the open reach the one close. `password` is written only on success.
 */
#include "sync/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxPasswordFileSize = 4096;

}  // namespace

bool readPasswordFile(const std::string& path, std::string* password, std::string* why) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = "Die Kennwortdatei " + path + " l\xC3\xA4sst sich nicht lesen.";
    return false;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the checks apply to the very file that is read below. In
  // the mode test, 0640 & 077 leaves 040 and is refused, while 0400 leaves 0.
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    *why = "Die Kennwortdatei " + path + " ist keine gew\xC3\xB6hnliche Datei.";
    ok = false;
  } else if (ok && st.st_uid != ::geteuid()) {
    *why = "Die Kennwortdatei " + path + " geh\xC3\xB6rt einem anderen Benutzer.";
    ok = false;
  } else if (ok && (st.st_mode & 077) != 0) {
    *why = "Die Kennwortdatei " + path +
           " darf nur f\xC3\xBCr ihren Besitzer lesbar sein (chmod 600).";
    ok = false;
  } else if (ok && static_cast<std::size_t>(st.st_size) > kMaxPasswordFileSize) {
    *why = "Die Kennwortdatei " + path + " ist zu gro\xC3\x9F.";
    ok = false;
  }
  std::string contents;
  if (ok) {
    char buffer[kMaxPasswordFileSize + 1];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
      contents.append(buffer, static_cast<std::size_t>(n));
      // Bounds the memory used should the file grow after the size check.
      if (contents.size() > kMaxPasswordFileSize) break;
    }
    if (n < 0) {
      *why = "Die Kennwortdatei " + path + " l\xC3\xA4sst sich nicht lesen.";
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) return false;
  // "abc\r\n" gives "abc". Without a line ending the whole contents count, and an empty file gives
  // an empty password.
  const std::size_t end = contents.find_first_of("\r\n");
  *password = contents.substr(0, end);
  return true;
}
