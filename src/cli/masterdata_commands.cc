// The master-data and settings commands of lumo: departments, areas, hours
// and charset.
//
// They run the same checks as the dialogs and write the same files. The
// settings file is read first, since its character set decides how the list
// files and the appointment records are read. Deleting a department or an
// area and switching the character set open the appointment store; what to
// do with affected appointments is given by options, never asked:
//   --appointments delete | move --to ID             (the record's own)
//   --area-appointments delete | move --area-to ID   (those of the areas of
//                                                     a deleted department)
// Without them a deletion that affects appointments is refused.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/cli_store.h"
#include "cli/command.h"
#include "cli/text_argument.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/time_text.h"
#include "masterdata/master_checks.h"
#include "masterdata/master_data.h"
#include "masterdata/master_deletion.h"
#include "masterdata/master_files.h"
#include "common/string_table.h"
#include "settings/character_set_change.h"
#include "settings/character_set_journal.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"

namespace {

// The files of one run: settings, character set and both lists.
struct Session {
  // The directory is copied, while settings and lists hold no file data until `load`. A command
  // that writes calls `lockForWriting` first, then `load`.
  explicit Session(CliContext& context) : context(context), directory(context.dataDir) {}

  // A command that changes a file takes the directory's writer lock before
  // it reads what it changes: two commands at once would otherwise each
  // save their own list, and one success would be lost.
  bool lockForWriting() { return cliLockForWriting(context); }

  // The character set reaches loadLists through shared state, not as an argument, so the three
  // steps cannot be swapped. The result is that of the lists alone; the commands turn false into
  // kExitUnusable.
  bool load() {
    readSettings(settingsFilePath(directory), &settings);
    setStoredCharacterSet(settings.characterSet);
    return loadLists(directory, &data);
  }

  // A reference to the caller's context: a session must not outlive the command that made it.
  CliContext& context;
  std::string directory;
  Settings settings;
  MasterData data;
};

// Takes a whole decimal number from 0 to below kNoId and leaves `*id` alone otherwise. "12a" fails
// because strtol stops at the "a"; a number too large for long comes back as LONG_MAX and fails
// the upper bound before the cast could cut it.
bool readId(const std::string& text, MasterId* id) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value >= kNoId) return false;
  *id = static_cast<MasterId>(value);
  return true;
}

// A department given by id or by name.
bool findDepartment(const DepartmentList& list, const std::string& utf8Text, MasterId* id) {
  // The id goes first: "12" means the department with id 12, and a department named "12" is found
  // by name when no such id exists. The separate variable keeps `*id` unchanged until something
  // matches.
  MasterId value = 0;
  if (readId(utf8Text, &value) && list.findById(value)) {
    *id = value;
    return true;
  }
  // The list holds its names in ANSI, so the argument is converted before the comparison, which is
  // exact down to upper and lower case. With equal names the first in list order wins.
  const std::string name = argToAnsi(utf8Text);
  for (const Department& department : list.records())
    if (department.name == name) {
      *id = department.id;
      return true;
    }
  printError("Abteilung nicht gefunden: " + utf8Text);
  return false;
}

// Unlike departments, areas are found by id alone. `*id` may already hold the number when the
// lookup fails, so callers must not use it after false.
bool findAreaId(const AreaList& list, const std::string& utf8Text, MasterId* id) {
  if (readId(utf8Text, id) && list.findById(*id)) return true;
  printError("Bereich nicht gefunden: " + utf8Text);
  return false;
}

// Returns the exit code so that a command can end with `return usage(...)`.
int usage(const char* text) {
  printError(std::string("Aufruf: ") + text);
  return kExitUsage;
}

// The message of a failed check, and the exit code for it.
int refuseWith(int message) {
  showMasterMessage(message);
  return kExitUsage;
}

// A missing option is no error: the choice keeps its default and the deletion decides what that
// means. False stands for an unknown word or an unusable target, which the caller answers with the
// usage text.
bool readChoice(const CliArgs& args, const char* option, const char* targetOption,
                FixedDeletionChoices::Choice* choice) {
  const std::string action = args.option(option);
  if (action.empty()) return true;
  if (action == "delete") {
    choice->action = AffectedAction::remove;
    return true;
  }
  if (action == "move") {
    choice->action = AffectedAction::move;
    // Without the target option the text is empty, which readId refuses, so "move" cannot go on
    // without a target. Whether that id exists is not looked at here.
    return readId(args.option(targetOption), &choice->target);
  }
  return false;
}

// A name the list file can hold whole; a longer one is refused, never cut.
bool nameFits(const std::string& name) {
  // Counts bytes, which are characters in the one-byte ANSI form; callers therefore check the name
  // after its conversion, where an umlaut counts once and not twice as in UTF-8.
  if (name.size() <= kMaxNameLength) return true;
  printError("Der Name ist zu lang: " + std::to_string(name.size()) + " Zeichen, h\xC3\xB6" +
             "chstens " + std::to_string(kMaxNameLength) + ".");
  return false;
}

// `*failure` is written on success as well, so it means something just when the result is null.
// The caller owns the store and closes it.
std::unique_ptr<AppointmentStore> openStore(const std::string& directory, int* failure) {
  StoreOpenFailure why = StoreOpenFailure::none;
  std::unique_ptr<AppointmentStore> store = AppointmentStore::open(directory, &why);
  *failure = why == StoreOpenFailure::busy ? kExitBusy : kExitUnusable;
  if (store) store->leaveOutRunBackup();  // changes are kept, never undone
  if (!store && why == StoreOpenFailure::unusable) {
    printError("Die Termindatei kann nicht ge\xC3\xB6" "ffnet werden.");
  }
  return store;
}

// --- departments ---------------------------------------------------------

void listDepartments(const CliContext& context, const DepartmentList& list) {
  // The JSON form converts each name to UTF-8 before escaping it; the text form leaves the
  // conversion to printAnsiLine, and converting there too would garble umlauts.
  if (context.json) {
    std::string out = "[";
    for (int i = 0; i < list.count(); ++i) {
      const Department& d = list.at(i);
      // The std::string in the middle is needed: two plain literals cannot be joined with `+`.
      out += (i ? "," : "") + std::string("{\"id\":") + std::to_string(d.id) +
             ",\"name\":" + jsonString(ansiToUtf8(d.name)) + "}";
    }
    std::printf("%s]\n", out.c_str());
    return;
  }
  for (const Department& d : list.records()) printAnsiLine(std::to_string(d.id) + "\t" + d.name);
}

// Serves both lists, with `area` choosing the deletion. It expects the session locked and loaded
// and the id already found, and works on the session's lists.
int deleteCommand(CliContext& context, Session& session, bool area, MasterId id,
                  const CliArgs& args, const char* usageText) {
  FixedDeletionChoices::Choice own;
  FixedDeletionChoices::Choice ofAreas;
  // Both choices are read before the store is opened, so a wrong option ends in the usage text
  // before anything is deleted.
  if (!readChoice(args, "appointments", "to", &own) ||
      !readChoice(args, "area-appointments", "area-to", &ofAreas))
    return usage(usageText);
  // An area deleted on its own takes the record's own choice.
  FixedDeletionChoices chooser(own, area ? own : ofAreas);
  // The store of the other commands: a clash while appointments are moved
  // is reported as lumo add reports one, with the free slots.
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  const bool deleted =
      area ? deleteArea(*store, session.data, session.directory, id, chooser)
           : deleteDepartment(*store, session.data, session.directory, id, chooser);
  // Closed before the result is judged, so a refused deletion does not leave the store open
  // either.
  cliCloseStore();
  if (!deleted) {
    printError("Nicht gel\xC3\xB6scht.");
    return kExitRefused;
  }
  return kExitOk;
}

constexpr const char kDepartmentsUsage[] =
    "departments [list | add NAME | rename ID NAME | edit ID NAME | delete ID "
    "[--appointments delete|move --to ID] [--area-appointments delete|move --area-to ID]]";

// No argument means `list`. Each branch checks the verb together with its number of arguments, the
// verb included, so a known verb with a wrong count falls through to the usage text at the end.
int departmentsCommand(CliContext& context, const CliArgs& args) {
  Session session(context);
  const std::vector<std::string>& p = args.positional;
  const std::string verb = p.empty() ? "list" : p[0];
  // The lock comes before `load`, so that the list changed below is the one on disk; `list`
  // changes nothing and goes without it.
  if (verb != "list" && !session.lockForWriting()) return cliStoreFailure();
  if (!session.load()) return kExitUnusable;
  DepartmentList& list = session.data.departments;

  if (verb == "list" && p.size() <= 1) {
    listDepartments(context, list);
    return kExitOk;
  }
  if (verb == "add" && p.size() == 2) {
    Department department = newDepartment(session.data);
    if (!readTextArgument(p[1], &department.name)) return kExitUsage;
    if (!nameFits(department.name)) return kExitUsage;
    // 0 means the name is accepted; another value is the number of the message to show.
    if (int message = checkDepartmentName(list, department.id, department.name))
      return refuseWith(message);
    // A new record that carries kNoId has no usable id and must not enter the list. This comes
    // after the name checks, so a bad name is reported first.
    if (department.id == kNoId || !list.add(department)) return kExitRefused;
    list.setModified(true);
    if (!saveList(session.directory, list)) return kExitRefused;
    // Printed once the list is saved, so a script that reads the id can count on the record being
    // in the file.
    std::printf("%d\n", department.id);
    return kExitOk;
  }
  MasterId id = 0;
  // Both verbs do the same here, since a department has just its name to change.
  if ((verb == "rename" || verb == "edit") && p.size() == 3) {
    if (!findDepartment(list, p[1], &id)) return kExitUsage;
    std::string name;
    if (!readTextArgument(p[2], &name)) return kExitUsage;
    if (!nameFits(name)) return kExitUsage;
    if (int message = checkDepartmentName(list, id, name)) return refuseWith(message);
    // Not null, because findDepartment has just found this id in the same list. The name is
    // assigned after the last check, so a refused one leaves the record as it was.
    list.findById(id)->name = name;
    list.setModified(true);
    return saveList(session.directory, list) ? kExitOk : kExitRefused;
  }
  if (verb == "delete" && p.size() == 2) {
    if (!findDepartment(list, p[1], &id)) return kExitUsage;
    return deleteCommand(context, session, false, id, args, kDepartmentsUsage);
  }
  return usage(kDepartmentsUsage);
}

// --- areas -----------------------------------------------------------------

void listAreas(const CliContext& context, const MasterData& data) {
  // The JSON form carries the department's name along, the text form just its id.
  const AreaList& list = data.areas;
  if (context.json) {
    std::string out = "[";
    for (int i = 0; i < list.count(); ++i) {
      const Area& a = list.at(i);
      // Null when the area names a department that is not in the list; the JSON then shows the id
      // with the name null instead of failing.
      const Department* department = data.departments.findById(a.departmentId);
      out += (i ? "," : "") + std::string("{\"id\":") + std::to_string(a.id) +
             ",\"name\":" + jsonString(ansiToUtf8(a.name)) +
             ",\"department\":{\"id\":" + std::to_string(a.departmentId) + ",\"name\":" +
             (department ? jsonString(ansiToUtf8(department->name)) : std::string("null")) + "}" +
             ",\"duration\":" + std::to_string(a.normalDuration) +
             ",\"symbol\":" + std::to_string(a.symbol) + "}";
    }
    std::printf("%s]\n", out.c_str());
    return;
  }
  for (const Area& a : list.records())
    printAnsiLine(std::to_string(a.id) + "\t" + a.name + "\t" + std::to_string(a.departmentId) +
                  "\t" + std::to_string(a.normalDuration) + "\t" + std::to_string(a.symbol));
}

// Applies --name, --duration, --department and --symbol to `area` with the
// checks of the area dialog.
int applyAreaOptions(Session& session, const CliArgs& args, Area* area) {
  // Name and duration are written to `area` at the end, but department and symbol on the way, so
  // after a failure `area` may be half changed. Callers therefore pass a copy and drop it unless
  // the result is kExitOk, which they test as zero.
  std::string name = area->name;
  if (args.has("name") && !readTextArgument(args.option("name"), &name)) return kExitUsage;
  if (!nameFits(name)) return kExitUsage;
  // checkArea takes the duration as text and gives back minutes. Without the option the current
  // value makes the round trip: 45 goes in as "45" and returns in `minutes`.
  const std::string duration =
      args.has("duration") ? args.option("duration") : std::to_string(area->normalDuration);
  std::int16_t minutes = 0;
  if (int message = checkArea(session.data.areas, area->id, name, duration, &minutes))
    return refuseWith(message);
  // findDepartment writes the id just on a match and prints its own message otherwise.
  if (args.has("department") &&
      !findDepartment(session.data.departments, args.option("department"), &area->departmentId))
    return kExitUsage;
  if (args.has("symbol")) {
    const std::string text = args.option("symbol");
    char* end = nullptr;
    const long symbol = std::strtol(text.c_str(), &end, 10);
    // The bounds have to be checked before the cast to eight bits, where 256 would turn into 0.
    // "12x" fails at the "x".
    if (text.empty() || *end != '\0' || symbol < 1 || symbol > 255) {
      printError("Symbol: eine Zahl von 1 bis 255");
      return kExitUsage;
    }
    area->symbol = static_cast<std::uint8_t>(symbol);
  }
  area->name = name;
  area->normalDuration = minutes;
  return kExitOk;
}

constexpr const char kAreasUsage[] =
    "areas [list | add NAME [--department ID|NAME] [--duration MIN] [--symbol N] | "
    "rename ID NAME | edit ID [--name NAME] [--department ID|NAME] [--duration MIN] "
    "[--symbol N] | delete ID [--appointments delete|move --to ID]]";

// Runs in the same order as departmentsCommand: lock, load, then the branch for verb and count.
// `add`, `rename` and `edit` share applyAreaOptions, so the same checks hold for each of them.
int areasCommand(CliContext& context, const CliArgs& args) {
  Session session(context);
  const std::vector<std::string>& p = args.positional;
  const std::string verb = p.empty() ? "list" : p[0];
  if (verb != "list" && !session.lockForWriting()) return cliStoreFailure();
  if (!session.load()) return kExitUnusable;
  AreaList& list = session.data.areas;

  if (verb == "list" && p.size() <= 1) {
    listAreas(context, session.data);
    return kExitOk;
  }
  if (verb == "add" && p.size() == 2) {
    Area area = newArea(session.data);
    if (!readTextArgument(p[1], &area.name)) return kExitUsage;
    // The name has to be in `area` before this call, which checks it from there when no --name is
    // given.
    if (int code = applyAreaOptions(session, args, &area)) return code;
    if (area.id == kNoId || !list.add(area)) return kExitRefused;
    list.setModified(true);
    if (!saveList(session.directory, list)) return kExitRefused;
    std::printf("%d\n", area.id);
    return kExitOk;
  }
  MasterId id = 0;
  // The count includes the verb: `edit 3 --name X` has two positional arguments, `rename 3 X` has
  // three.
  if ((verb == "edit" && p.size() == 2) || (verb == "rename" && p.size() == 3)) {
    if (!findAreaId(list, p[1], &id)) return kExitUsage;
    // Works on a copy, so a refused option leaves the list entry untouched.
    Area area = *list.findById(id);
    // `rename 3 X` is turned into `edit 3 --name X` in a copy of the arguments, and both then take
    // the same path.
    CliArgs options = args;
    if (verb == "rename") options.options["name"] = p[2];
    if (int code = applyAreaOptions(session, options, &area)) return code;
    *list.findById(id) = area;
    list.setModified(true);
    return saveList(session.directory, list) ? kExitOk : kExitRefused;
  }
  if (verb == "delete" && p.size() == 2) {
    if (!findAreaId(list, p[1], &id)) return kExitUsage;
    return deleteCommand(context, session, true, id, args, kAreasUsage);
  }
  return usage(kAreasUsage);
}

// --- hours and charset ------------------------------------------------------

int hoursCommand(CliContext& context, const CliArgs& args) {
  const std::string path = settingsFilePath(context.dataDir);
  // When times are given the lock comes before the settings are read, so no other command holding
  // to the lock can change them between reading and writing.
  if (!args.positional.empty() && !cliLockForWriting(context)) return cliStoreFailure();
  Settings settings;
  readSettings(path, &settings);
  WorkingHours& h = settings.workingHours;
  // Start and end alternate, in the order of the six arguments. Day kind i has its start at 2 * i
  // and its end at 2 * i + 1, so Saturday, i = 1, uses entries 2 and 3.
  std::int16_t* fields[] = {&h.workdayStart,  &h.workdayEnd,   &h.saturdayStart,
                            &h.saturdayEnd,   &h.freeDayStart, &h.freeDayEnd};
  const std::vector<std::string>& p = args.positional;
  if (p.empty()) {
    const char* names[] = {"Werktag", "Samstag", "Sonntag"};
    for (int i = 0; i < 3; ++i) {
      const std::string line = std::string(names[i]) + "\t" + formatTimeOfDay(*fields[2 * i]) +
                               "\t" + formatTimeOfDay(*fields[2 * i + 1]);
      if (!context.json) printAnsiLine(line);
    }
    if (context.json) {
      const char* keys[] = {"workday", "saturday", "freeDay"};
      std::string out = "{";
      for (int i = 0; i < 3; ++i)
        out += (i ? "," : "") + std::string("\"") + keys[i] + "\":{\"start\":" +
               jsonString(formatTimeOfDay(*fields[2 * i])) +
               ",\"end\":" + jsonString(formatTimeOfDay(*fields[2 * i + 1])) + "}";
      std::printf("%s}\n", out.c_str());
    }
    return kExitOk;
  }
  // The registration lets through 0 to 6 arguments; one to five are refused here.
  if (p.size() != 6) return usage("hours [WERKTAG-BEGINN WERKTAG-ENDE SAMSTAG-BEGINN "
                                  "SAMSTAG-ENDE SONNTAG-BEGINN SONNTAG-ENDE]");
  // The six times are parsed into a separate array first, so one wrong time leaves the settings
  // unchanged.
  std::int16_t values[6];
  for (int i = 0; i < 6; ++i) {
    if (!parseTimeOfDay(argToAnsi(p[i]), &values[i])) {
      // Each position has its own message, 85 to 90: a wrong Saturday end, i = 3, shows 88.
      showTextMessage(85 + i, kMsgCaptionAttention);
      return kExitUsage;
    }
  }
  for (int i = 0; i < 6; ++i) *fields[i] = values[i];
  return writeWorkingHours(path, settings) ? kExitOk : kExitRefused;
}

// Shows the character set, or converts the data to another. The conversion needs the lock, the
// loaded lists and the open store together, and they are obtained in that order.
int charsetCommand(CliContext& context, const CliArgs& args) {
  Session session(context);
  const std::vector<std::string>& p = args.positional;
  if (p.empty()) {
    // Reads the settings without `load`, so the set can be shown even when the lists cannot be
    // read.
    readSettings(settingsFilePath(session.directory), &session.settings);
    const std::string name = characterSetText(session.settings.characterSet);
    std::printf(context.json ? "\"%s\"\n" : "%s\n", name.c_str());
    return kExitOk;
  }
  if (p.size() != 1 || (p[0] != "ASCII" && p[0] != "ANSI")) return usage("charset [ASCII|ANSI]");
  if (!session.lockForWriting()) return cliStoreFailure();
  if (!session.load()) return kExitUnusable;
  const CharacterSet wanted = p[0] == "ASCII" ? CharacterSet::ascii : CharacterSet::ansi;
  // Compared after loading, since the current set is known from then on. Asking for the set
  // already in use succeeds without opening the store.
  if (wanted == session.settings.characterSet) return kExitOk;
  int failure = kExitUnusable;
  std::unique_ptr<AppointmentStore> store = openStore(session.directory, &failure);
  if (!store) return failure;
  const CharacterSetChange result = changeCharacterSet(wanted, session.settings,
                                                       session.directory, session.data,
                                                       store.get());
  // Closed before the result is examined, so the failure paths below need not do it.
  store->closeStore(false);
  // A failed key step with a change still pending gets its own message, though the exit code is
  // kExitRefused as well. Without a pending change it falls through to the general message.
  if (result == CharacterSetChange::keyFailed && characterSetChangePending(session.directory)) {
    printError("Die Umstellung des Zeichensatzes wird beim n\xC3\xA4" "chsten Start abgeschlossen.");
    return kExitRefused;
  }
  if (result != CharacterSetChange::done) {
    printError("Der Zeichensatz wurde nicht umgestellt.");
    return kExitRefused;
  }
  return kExitOk;
}

// Constructing these constants enters the commands in the registry before main runs. The counts
// leave out the verb: `rename` asks for 2 here, while departmentsCommand sees three arguments.
const CommandRegistration departmentsRegistration(
    "departments", kDepartmentsUsage, departmentsCommand,
    CommandOptions()
        .summary("Die Abteilungen zeigen, anlegen, umbenennen und l\xC3\xB6schen")
        .verb("list", CommandOptions().flags({"json"}).positional(0, 0))
        .verb("add", CommandOptions().positional(1, 1))
        .verb("rename", CommandOptions().positional(2, 2))
        .verb("edit", CommandOptions().positional(2, 2))
        .verb("delete", CommandOptions()
                            .values({"appointments", "to", "area-appointments", "area-to"})
                            .positional(1, 1)));
// `delete` has no options for the appointments of areas, as deleteCommand uses the one choice for
// both when an area is deleted. `add` takes its name as an argument, `edit` as an option.
const CommandRegistration areasRegistration(
    "areas", kAreasUsage, areasCommand,
    CommandOptions()
        .summary("Die Bereiche zeigen, anlegen, \xC3\xA4ndern und l\xC3\xB6schen")
        .verb("list", CommandOptions().flags({"json"}).positional(0, 0))
        .verb("add", CommandOptions().values({"department", "duration", "symbol"}).positional(1, 1))
        .verb("rename", CommandOptions().positional(2, 2))
        .verb("edit",
              CommandOptions().values({"name", "department", "duration", "symbol"}).positional(1, 1))
        .verb("delete", CommandOptions().values({"appointments", "to"}).positional(1, 1)));
const CommandRegistration hoursRegistration(
    "hours", "hours [SECHS ZEITEN: Werktag, Samstag, Sonntag, je Beginn und Ende] [--json]",
    hoursCommand,
    CommandOptions()
        .summary("Die Arbeitszeiten zeigen oder setzen")
        .flags({"json"})
        .positional(0, 6));
// Has no verbs: ASCII and ANSI are plain arguments, which charsetCommand checks itself.
const CommandRegistration charsetRegistration(
    "charset", "charset [ASCII|ANSI] [--json]", charsetCommand,
    CommandOptions().summary("Den Zeichensatz zeigen oder umstellen").flags({"json"}).positional(0, 1));

}  // namespace
