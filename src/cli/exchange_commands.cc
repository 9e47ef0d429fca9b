// The exchange commands of lumo: `import` stores every entry of a file in
// one of the three clipboard forms as a paste does, `export` writes the
// appointments of a list selection in one of them.
//
// Nothing is asked: what an entry lacks comes from --area, --department and
// --date (and serves every further entry), a duration off the five-minute
// grid is rounded up (or as --round says), a clash refuses the entry. Text
// files are UTF-8 (a file that is not valid UTF-8 is read as Windows-1252);
// the two private forms are taken byte for byte.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "cli/command.h"
#include "cli/ical_commands.h"
#include "cli/stream_arguments.h"
#include "cli/store_arguments.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/paste.h"
#include "clipboard/rasktk2_form.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "views/list_line.h"
#include "views/list_selection.h"

namespace {

enum class Form { text, lumorask, rasktk2 };

bool readForm(const CliArgs& args, Form* form) {
  std::string name = args.option("form", "text");
  if (name == "text") *form = Form::text;
  else if (name == "lumorask") *form = Form::lumorask;
  else if (name == "rasktk2") *form = Form::rasktk2;
  else {
    printError("Unbekannte Form: " + name + " (text, lumorask, rasktk2 oder ics)");
    return false;
  }
  return true;
}

bool isValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (c < 0x80) n = 0;
    else if ((c >> 5) == 6) n = 1;
    else if ((c >> 4) == 14) n = 2;
    else if ((c >> 3) == 30) n = 3;
    else return false;
    if (n > s.size() - i - 1) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// The answers of the command line: what the options give, for every entry.
class OptionQuestions : public PasteQuestions {
 public:
  MasterId selectArea(const std::string&) override {
    if (!hasArea) missing = "--area";
    return hasArea ? area : kNoId;
  }
  MasterId selectDepartment(const std::string&) override {
    if (!hasDepartment) missing = "--department";
    return hasDepartment ? department : kNoId;
  }
  bool pickDate(const std::string&, DayNumber* value) override {
    if (!hasDate) {
      missing = "--date";
      return false;
    }
    *value = date;
    return true;
  }
  MessageResult askUseForFurther(int) override { return MessageResult::yes; }
  DurationChoice askDuration(const std::string&) override {
    return DurationChoice{roundUp ? DurationChoice::roundUp : DurationChoice::roundDown, true};
  }

  bool hasArea = false, hasDepartment = false, hasDate = false, roundUp = true;
  MasterId area = 0, department = 0;
  DayNumber date = 0;
  std::string missing;
};

class StoreTarget : public PasteTarget {
 public:
  explicit StoreTarget(AppointmentStore& store) : store_(store) {}
  bool store(Appointment* appointment) override {
    if (!store_.storeAppointment(*appointment)) return false;
    numbers.push_back(appointment->recordNumber);
    return true;
  }
  std::vector<std::int32_t> numbers;

 private:
  AppointmentStore& store_;
};

// The data files of one run.
struct Session {
  Settings settings;
  MasterData data;
  Calendar* calendar = nullptr;
  std::unique_ptr<AppointmentStore> store;

  int open(CliContext& context) {
    readSettings(settingsFilePath(context.dataDir), &settings);
    setStoredCharacterSet(settings.characterSet);
    calendar = cliCalendar(context);
    if (!calendar) return kExitUnusable;
    if (!loadLists(context.dataDir, &data)) return kExitUnusable;
    store = AppointmentStore::open(context.dataDir);
    if (!store) return kExitUnusable;
    store->setSchedule(calendar, &settings.workingHours);
    return kExitOk;
  }
};

int importCommand(CliContext& context, const CliArgs& args) {
  if (args.option("form") == "ics") return importIcsCommand(context, args);
  Form form;
  if (!readForm(args, &form)) return kExitUsage;
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo import [--form text|lumorask|rasktk2] DATEI");
    return kExitUsage;
  }
  std::string block;
  if (!readInputArgument(args.positional[0], &block)) return kExitUsage;
  Session session;
  int rc = session.open(context);
  if (rc != kExitOk) return rc;
  ScopedMasterData scopedData(session.data);

  OptionQuestions questions;
  if (args.has("area")) {
    if (!readAreaArgument(session.data, args.option("area"), &questions.area)) return kExitUsage;
    questions.hasArea = true;
  }
  if (args.has("department")) {
    if (!readDepartmentArgument(session.data, args.option("department"), &questions.department))
      return kExitUsage;
    questions.hasDepartment = true;
  }
  if (args.has("date")) {
    if (!readDateArgument(*session.calendar, args.option("date"), &questions.date))
      return kExitUsage;
    questions.hasDate = true;
  }
  std::string round = args.option("round", "up");
  if (round != "up" && round != "down") {
    printError("--round: up oder down");
    return kExitUsage;
  }
  questions.roundUp = round == "up";

  StoreTarget target(*session.store);
  Paste paste(*session.calendar, session.data, questions, target);
  PasteOutcome outcome;
  if (form == Form::lumorask) {
    outcome = paste.pasteLumorask(block);
  } else if (form == Form::rasktk2) {
    outcome = paste.pasteRasktk2(block);
  } else {
    outcome = paste.pasteText(isValidUtf8(block) ? utf8ToAnsi(block) : block);
  }
  session.store->closeStore(false);

  if (context.json) {
    std::string out = "[";
    for (std::size_t i = 0; i < target.numbers.size(); ++i)
      out += (i ? "," : "") + std::to_string(target.numbers[i]);
    std::printf("%s]\n", out.c_str());
  } else {
    for (std::int32_t n : target.numbers) std::printf("%d\n", n);
  }
  switch (outcome.end) {
    case PasteEnd::complete: return kExitOk;
    case PasteEnd::cancelled:
      printError("Eintrag " + std::to_string(outcome.stored + 1) + ": " +
                 (questions.missing.empty() ? std::string("abgebrochen")
                                            : "es fehlt " + questions.missing));
      return kExitUsage;
    case PasteEnd::damaged: return kExitUsage;
    case PasteEnd::refused:
    default:
      printError("Eintrag " + std::to_string(outcome.stored + 1) + " wurde nicht gespeichert");
      return kExitRefused;
  }
}

int exportCommand(CliContext& context, const CliArgs& args) {
  if (args.option("form") == "ics") return exportIcsCommand(context, args);
  Form form;
  if (!readForm(args, &form)) return kExitUsage;
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo export [--form text|lumorask|rasktk2] [--day|--week|--month|--all] "
               "[--date D] [--department X | --area X] DATEI");
    return kExitUsage;
  }
  Session session;
  int rc = session.open(context);
  if (rc != kExitOk) return rc;

  const int period = periodArgument(args);
  const DayNumber today = Calendar::todayDayNumber();
  DayNumber date = today;
  if (args.has("date") && !readDateArgument(*session.calendar, args.option("date"), &date))
    return kExitUsage;
  DayRange range;
  if (!listPeriodRange(*session.calendar, period, date, today, &range)) {
    showInvalidPeriod();
    return kExitUsage;
  }
  AppointmentList list;
  bool ok = false;
  int kind = kListAll;
  if (args.has("department")) {
    MasterId id = 0;
    if (!readDepartmentArgument(session.data, args.option("department"), &id)) return kExitUsage;
    kind = kListOneDepartment;
    ok = session.store->listByDepartment(list, id, range.first, range.last);
  } else if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(session.data, args.option("area"), &id)) return kExitUsage;
    kind = kListOneArea;
    ok = session.store->listByArea(list, id, range.first, range.last);
  } else {
    ok = session.store->listByDate(list, range.first, range.last);
  }
  session.store->closeStore(false);
  if (!ok) return kExitUnusable;

  std::string contents;
  if (form == Form::lumorask) {
    contents = buildLumoraskBlock(list.entries());
  } else if (form == Form::rasktk2) {
    contents = buildRasktk2Block(list.entries());
  } else {
    // The clipboard's lines with CR LF, as UTF-8 and without the zero byte
    // that only the clipboard needs.
    for (const Appointment& a : list.entries())
      contents += ansiToUtf8(appointmentLine(session.data.departments, session.data.areas, kind,
                                             a.record)) + "\r\n";
  }
  if (!writeOutputArgument(args.positional[0], contents)) return kExitRefused;
  // On standard output the file is the output; the count would spoil it.
  if (args.positional[0] == "-") return kExitOk;
  if (context.json)
    std::printf("{\"count\":%d}\n", list.count());
  else
    std::printf("%d\n", list.count());
  return kExitOk;
}

CommandRegistration importRegistration(
    "import",
    "import [--form text|lumorask|rasktk2|ics] [--area X] [--department X] [--date D] "
    "[--until D] [--round up|down] [--json] DATEI|-",
    importCommand,
    CommandOptions()
        .summary("Die Eintr\xC3\xA4ge einer Datei speichern, wie Einf\xC3\xBCgen es tut")
        .values({"form", "area", "department", "date", "round", "until"})
        .flags({"json"})
        .positional(1, 1));
CommandRegistration exportRegistration(
    "export",
    "export [--form text|lumorask|rasktk2|ics] [--day|--week|--month|--all] [--date D] "
    "[--department X | --area X] [--json] DATEI|-",
    exportCommand,
    CommandOptions()
        .summary("Die Termine einer Auswahl wie list in eine Datei schreiben")
        .values({"form", "date", "department", "area"})
        .flags({"day", "week", "month", "all", "json"})
        .exclusive({"day", "week", "month", "all"})
        .exclusive({"department", "area"})
        .positional(1, 1));

}  // namespace
