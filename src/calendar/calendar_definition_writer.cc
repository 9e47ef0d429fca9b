// Writing the calendar definition back to its file.
//
// The whole file is built in memory and replaces the old one atomically, so
// that a failed or interrupted save leaves the previous definition in
// place. Before the first save of a run the file as it was is kept as the
// ".GK~" backup.
#include <algorithm>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"

namespace {

std::string backupNameOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? fileName.substr(0, dot) : fileName) + kDefinitionBackupExtension;
}

void appendText(const std::string& ansiText, std::string* out) {
  // A length byte cannot say more than 255.
  std::string oem = ansiToOem(ansiText.substr(0, 255));
  out->push_back(static_cast<char>(static_cast<unsigned char>(oem.size())));
  *out += oem;
}

}  // namespace

std::string definitionFileBytes(const Calendar& calendar) {
  std::string out(reinterpret_cast<const char*>(calendar.header().data()), kHeaderSize);
  for (const std::string& name : calendar.weekdayNames()) appendText(name, &out);
  for (const std::string& name : calendar.monthNames()) appendText(name, &out);
  for (const Holiday& holiday : calendar.holidays()) appendText(holiday.name, &out);
  for (const Holiday& holiday : calendar.holidays()) out += holidayRuleBytes(holiday.rule);
  return out;
}

namespace {

// Keeps the file as it was before this run's first save. The copy is made
// (not a rename) so that the definition file itself never goes missing.
void makeBackup(const std::string& fileName) {
  FileSystem& fs = fileSystem();
  if (!fs.exists(fileName)) return;
  std::string contents;
  if (retryStep(fileName, [&] { return readWholeFile(fileName, &contents); }) != kIoOk) return;
  const std::string backup = backupNameOf(fileName);
  // As private as the file it keeps.
  if (writeFileAtomically(backup, contents) == kIoOk) {
    fs.copyAttributes(fs.resolvedPath(fileName), fs.resolvedPath(backup));
  }
}

}  // namespace

bool Calendar::saveDefinition(bool ask) {
  // A definition read only in part ("Fehler beim Lesen") would be written
  // with the header's counts over lists that are short of them: a file that
  // no start accepts, and the unread rest of the old one lost. The file is
  // left alone; at the end of the program (ask) the changes are given up,
  // so that closing is not refused for good.
  if (!loaded_) {
    prompts().messageBox("Die Datei " + fileName_ +
                             " wurde nicht vollst\xE4ndig gelesen; die \xC4nderungen werden "
                             "nicht in ihr gespeichert.",
                         "Achtung!", MessageIcon::exclamation, MessageButtons::ok);
    if (!ask) return false;
    modified_ = false;
    return true;
  }
  if (ask) {
    const MessageResult answer =
        prompts().messageBox("\xC4nderungen in Datei " + fileName_ + " speichern?", "Achtung!",
                             MessageIcon::stop, MessageButtons::yesNoCancel);
    if (answer == MessageResult::no) {
      modified_ = false;
      return true;
    }
    if (answer != MessageResult::yes) return false;
  }
  if (fileName_.empty()) return false;
  if (!backupMade_) {
    makeBackup(fileName_);
    backupMade_ = true;
  }
  WaitCursor wait;
  if (writeFileAtomically(fileName_, definitionFileBytes(*this)) != kIoOk) return false;
  modified_ = false;
  return true;
}
