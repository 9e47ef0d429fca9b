// The program directory, the help file name, name expansion and the search
// for the calendar definition file.
#include "common/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/file_system.h"

namespace {

// Where the shipped files lie relative to the executable's directory: the
// GNU layout of bin/ and share/.
const std::string kShippedRelative = std::string("../") + kShippedDataFolder + "/";

// Holds either the directory set by the caller or the one worked out first; empty means neither
// has happened yet. Being a local static, it is constructed on first use, whichever code asks
// first.
std::string& programDirectoryOverride() {
  static std::string directory;
  return directory;
}

// An empty name becomes "/", the root, not the current directory, so callers test for empty first
// where that matters.
std::string withSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Creates `directory` and its missing parents; true when it exists after.
bool makeDirectories(const std::string& directory) {
  std::string path;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    path += directory[i];
    // Each slash after the first character ends a prefix to create: "/a/b/" makes "/a/" and then
    // "/a/b/". The second condition covers a name without a final slash.
    if ((directory[i] == '/' && i > 0) || i + 1 == directory.size()) {
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also reported when a plain file has the name, so the result is checked once more.
  return fileSystem().isDirectory(directory);
}

bool isPlainFile(const std::string& path) {
  return fileSystem().exists(path) && !fileSystem().isDirectory(path);
}

// The last path part of `name`.
std::string lastPart(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string executablePathOfProcess() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string resolveProgramDirectory(const std::string& executablePath) {
  const std::string fromEnvironment = environment("LUMORASK_DIR");
  if (!fromEnvironment.empty()) return withSlash(fromEnvironment);

  const std::string executableDir = directoryOf(executablePath);
  // An installed program's directory is usually not writable for the user, so the search goes on
  // to the data home. Names are appended directly, which relies on directoryOf keeping the final
  // slash.
  if (!executableDir.empty() && ::access(executableDir.c_str(), W_OK) == 0 &&
      isPlainFile(executableDir + kDefinitionFileName))
    return executableDir;

  std::string dataHome = environment("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG specification asks. With HOME=/home/u the
  // result is "/home/u/.local/share/LumoRask/".
  if (dataHome.empty() || dataHome[0] != '/') {
    const std::string home = environment("HOME");
    dataHome = withSlash(home.empty() ? std::string("/tmp") : home) + ".local/share";
  }
  const std::string directory = withSlash(dataHome) + "LumoRask/";
  // A definition file already present is never overwritten, so the user's own calendar survives.
  // The directory's name is returned even when it could not be created.
  if (makeDirectories(directory) && !isPlainFile(directory + kDefinitionFileName)) {
    for (const std::string& shipped :
         {executableDir + kDefinitionFileName,
          executableDir + kShippedRelative + kDefinitionFileName}) {
      std::string contents;
      if (isPlainFile(shipped) && readWholeFile(shipped, &contents) == kIoOk) {
        std::unique_ptr<File> file;
        if (fileSystem().create(directory + kDefinitionFileName, &file) == kIoOk) {
          file->writeAt(0, contents.data(), contents.size());
          file->close();
        }
        // The first shipped file that can be read ends the search, even if the copy could not be
        // created.
        break;
      }
    }
  }
  return directory;
}

std::string shippedFileName(const std::string& name) {
  const std::string executableDir = directoryOf(executablePathOfProcess());
  if (executableDir.empty()) return std::string();
  for (const std::string& shipped :
       {executableDir + name, executableDir + kShippedRelative + name}) {
    if (isPlainFile(shipped)) return shipped;
  }
  return std::string();
}

std::string programDirectory() {
  // A reference, so the assignment below fills the cache; later changes to the environment have no
  // effect on this run.
  std::string& directory = programDirectoryOverride();
  if (directory.empty()) directory = resolveProgramDirectory(executablePathOfProcess());
  return directory;
}

void setProgramDirectory(const std::string& directory) {
  programDirectoryOverride() = withSlash(directory);
}

std::string shippedDataDirectoryOf(const std::string& executablePath) {
  const std::string executableDir = directoryOf(executablePath);
  if (executableDir.empty()) return std::string();
  // Shown to the user in messages: the real name, without "bin/..".
  char resolved[PATH_MAX];
  const std::string relative = executableDir + kShippedRelative;
  // realpath also fails for a path that does not exist, which covers a program without a shipped
  // folder. For /usr/bin/ it gives "/usr/share/lumorask" without a final slash, hence withSlash at
  // the end.
  if (::realpath(relative.c_str(), resolved) == nullptr) return std::string();
  if (!fileSystem().isDirectory(resolved)) return std::string();
  return withSlash(resolved);
}

std::string shippedDataDirectory() { return shippedDataDirectoryOf(executablePathOfProcess()); }

std::string helpFileNameFor(const std::string& programDir, const std::string& shippedDir) {
  const std::string own = withSlash(programDir) + kHelpFileName;
  // The user's own help file wins over the shipped one, and its name is also the answer when
  // neither exists.
  if (isPlainFile(own) || shippedDir.empty()) return own;
  const std::string shipped = withSlash(shippedDir) + kHelpFileName;
  return isPlainFile(shipped) ? shipped : own;
}

std::string helpFileName() { return helpFileNameFor(programDirectory(), shippedDataDirectory()); }

std::string expandFileName(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  std::string relative = name;
  while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
  // Only leading "./" parts are dropped; "../x" stays as written, so under /home/u it becomes
  // "/home/u/../x".
  return withSlash(fileSystem().currentDirectory()) + relative;
}

std::string findCalendarFile(const std::string& name) {
  if (name.empty()) return std::string();
  std::string wanted = name;
  // Only the last part is searched for a dot: "cal.d/KAL" still becomes "cal.d/KAL.GK3".
  if (lastPart(wanted).find('.') == std::string::npos) wanted += kDefinitionExtension;
  if (isPlainFile(wanted)) return expandFileName(wanted);
  // An absolute name names one file only.
  if (wanted[0] == '/') return std::string();

  // Putting the program directory in front lets one loop search it before the PATH entries.
  std::string searchList = programDirectory() + ":" + environment("PATH");
  std::size_t start = 0;
  // After the last entry start is size + 1, which ends the loop: "a:b" gives entries at 0 and 2,
  // then start is 4.
  while (start <= searchList.size()) {
    std::size_t end = searchList.find(':', start);
    if (end == std::string::npos) end = searchList.size();
    const std::string entry = searchList.substr(start, end - start);
    start = end + 1;
    // Without this, withSlash would turn an empty PATH entry into the root directory. The current
    // directory, which a shell takes it to mean, was tried above.
    if (entry.empty()) continue;
    const std::string candidate = withSlash(entry) + wanted;
    // A PATH entry may be relative, so the hit is expanded to keep the promise of a full name.
    if (isPlainFile(candidate)) return expandFileName(candidate);
  }
  return std::string();
}
