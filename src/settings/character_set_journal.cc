// Writing, reading and finishing the journal of the character-set switch.
#include "settings/character_set_journal.h"

#include <memory>
#include <sstream>

#include "common/atomic_write.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_file_format.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "store/store_lock.h"

namespace {

constexpr const char kFirstLine[] = "LumoRask Zeichensatz";

bool isTarget(const std::string& name) {
  return name == kDepartmentFileName || name == kAreaFileName || name == kDataFileName;
}

// The file a move replaces: the target's own file, at the end of its link.
std::string replacedFile(const std::string& directory, const std::string& target) {
  return fileSystem().resolvedPath(directory + target);
}

// Where the copy of a move lies: a bare name lies in the directory, a full
// one beside the end of the target's link.
std::string copyPath(const std::string& directory, const JournalMove& move) {
  return move.temporary.find('/') == std::string::npos ? directory + move.temporary
                                                       : move.temporary;
}

// Only the program's own temporary files, and only in the directory or
// beside the file they are to replace.
bool isTemporaryOf(const std::string& directory, const JournalMove& move) {
  const std::string path = copyPath(directory, move);
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The journal itself names the copy as one of the switch's own; a
  // journal left by an older run names them without the ending.
  const bool older = name.size() == 8 && name.compare(0, 2, "WG") == 0;
  if (!isOwnTemporaryName(name) && !older) return false;
  const std::string folder = directoryOf(path);
  return folder == directory || folder == directoryOf(replacedFile(directory, move.target));
}

bool parseJournal(const std::string& directory, const std::string& text, CharacterSet* target,
                  std::vector<JournalMove>* moves) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) return false;
  if (!std::getline(in, line)) return false;
  if (line == "ASCII") *target = CharacterSet::ascii;
  else if (line == "ANSI") *target = CharacterSet::ansi;
  else return false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    JournalMove move{line.substr(0, tab), line.substr(tab + 1)};
    if (!isTarget(move.target) || !isTemporaryOf(directory, move)) return false;
    moves->push_back(move);
  }
  return true;
}

}  // namespace

bool writeCharacterSetJournal(const std::string& directory, CharacterSet target,
                              const std::vector<JournalMove>& moves) {
  std::string text = std::string(kFirstLine) + "\n" + characterSetText(target) + "\n";
  for (const JournalMove& move : moves) text += move.temporary + "\t" + move.target + "\n";
  return writeFileAtomically(directory + kCharacterSetJournalName, text) == kIoOk;
}

bool characterSetChangePending(const std::string& directory) {
  return fileSystem().exists(directory + kCharacterSetJournalName);
}

bool finishCharacterSetChange(const std::string& directory) {
  FileSystem& fs = fileSystem();
  const std::string journal = directory + kCharacterSetJournalName;
  if (!fs.exists(journal)) return true;
  // Only the directory's one writer finishes it (a program that is busy
  // with the switch right now holds the lock).
  std::unique_ptr<StoreLock> lock;
  if (StoreLock::acquire(directory, StoreAccess::write, &lock, nullptr) != kIoOk) return false;
  if (!fs.exists(journal)) return true;
  std::string text;
  if (retryStep(journal, [&] { return readWholeFile(journal, &text); }) != kIoOk) return false;
  CharacterSet target = CharacterSet::ascii;
  std::vector<JournalMove> moves;
  if (!parseJournal(directory, text, &target, &moves)) {
    // Written in one atomic step, a journal is whole or absent; one that
    // is not ours names nothing that could be trusted.
    fs.remove(journal);
    return true;
  }
  for (const JournalMove& move : moves) {
    const std::string from = copyPath(directory, move);
    // A file that is a link is replaced at its target and stays a link.
    const std::string to = replacedFile(directory, move.target);
    if (!fs.exists(from)) continue;  // moved before the cut
    if (retryStep(to, [&] { return fs.rename(from, to); }) != kIoOk) return false;
    fs.syncDirectory(directoryOf(to));
  }
  fs.syncDirectory(directory);
  Settings settings;
  settings.characterSet = target;
  if (!writeCharacterSet(settingsFilePath(directory), settings)) return false;
  if (retryStep(journal, [&] { return fs.remove(journal); }) != kIoOk) return false;
  fs.syncDirectory(directory);
  return true;
}
