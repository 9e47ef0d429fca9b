// lumo demo: fills an empty data directory with a small sample office —
// three departments, six areas and some hundred appointments over the
// coming months, some timed, a few with resubmission rules — all stored
// through the store, so that the sample is what the program itself makes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "calendar/calendar.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/file_copy.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "masterdata/master_file_format.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "store/store_key_check.h"
#include "store/store_questions.h"

namespace {

constexpr int kDemoDays = 120;
// What a demo cut short may have left, besides the copies of the shipped
// files (which stay).
const char* const kDemoMadeFiles[] = {kDataFileName,     kDateIndexName,       kDepartmentIndexName,
                                      kAreaIndexName,    kIndexMarkerName,     kUidFileName,
                                      kUidMarksFileName, kDepartmentFileName, kAreaFileName};

struct DemoArea {
  MasterId id;
  const char* name;  // UTF-8
  MasterId department;
  std::int16_t duration;
  char symbol;
};

// The position gives the id: saveMasterData numbers these 1 to 3, and the department column of
// kAreas refers to those numbers. Reordering the names moves the areas to other departments.
const char* const kDepartments[] = {"Verwaltung", "Vertrieb", "Werkstatt"};
const DemoArea kAreas[] = {
    {1, "Besprechungsraum", 1, 60, '*'}, {2, "Schulungsraum", 1, 90, '#'},
    {3, "Herr Berger", 2, 30, 'B'},      {4, "Frau Kr\xC3\xA4mer", 2, 45, 'K'},
    {5, "Hebeb\xC3\xBChne", 3, 60, 'H'}, {6, "Dienstwagen", 3, 120, 'D'},
};
// demoCommand draws from this table with the bound 15 and from kAreas with 6, so those numbers
// must follow a change in length. Some literals are split after an escape because \x takes in all
// hex digits that follow: the c of "ch" or the f of "fen" would otherwise become part of it.
const char* const kTexts[] = {
    "Kundentermin",         "Angebot besprechen",  "Inventur",
    "Wartung",              "Lieferung annehmen",  "Teambesprechung",
    "Schulung Kasse",       "Reklamation kl\xC3\xA4ren", "Jahresgespr\xC3\xA4" "ch",
    "Reifenwechsel",        "Hauptuntersuchung",   "Rechnung pr\xC3\xBC" "fen",
    "M\xC3\xBCller GmbH",   "Probefahrt",          "Urlaubsplanung",
};

// A fixed sequence, so that every demo directory looks alike.
class Sequence {
 public:
  // Gives 0 to bound - 1; `bound` must be positive. The unsigned state wraps on overflow by design
  // of the language, and the upper bits are used. The first step yields 61941 in those bits, so
  // next(3) starts with 61941 % 3 = 0. Each call moves the state, so an added or dropped call
  // changes all later choices.
  int next(int bound) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<unsigned>(bound));
  }

 private:
  unsigned state_ = 20240603u;
};

// A clash just skips the sample appointment.
class SkipClashes : public StoreQuestions {
 public:
  ClashChoice askClash(const Appointment&, std::int16_t) override {
    ++clashes;
    return ClashChoice::giveUp;
  }
  int chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>&) override { return -1; }
  int chooseStartTime(const FreeSlot&) override { return -1; }
  int clashes = 0;
};

// Only a header, or less: no record of anyone's.
bool holdsNoRecord(const std::string& path) {
  std::unique_ptr<File> file;
  std::uint64_t bytes = 0;
  return fileSystem().open(path, OpenMode::read, &file) == kIoOk && file->size(&bytes) == kIoOk &&
         bytes <= static_cast<std::uint64_t>(AppointmentRecord::kSize);
}

// Fills the run's own lists as well as the files, so `data` holds the sample afterwards. Names are
// converted because the core keeps Windows-1252.
bool saveMasterData(const std::string& dir, MasterData& data) {
  for (int i = 0; i < 3; ++i) {
    Department d;
    d.id = static_cast<MasterId>(i + 1);
    d.name = utf8ToAnsi(kDepartments[i]);
    data.departments.add(d);
  }
  for (const DemoArea& demo : kAreas) {
    Area a;
    a.id = demo.id;
    a.name = utf8ToAnsi(demo.name);
    a.departmentId = demo.department;
    a.normalDuration = demo.duration;
    a.symbol = static_cast<std::uint8_t>(demo.symbol);
    data.areas.add(a);
  }
  // Departments are saved first; if that fails, the area file is not attempted.
  return saveList(dir, data.departments) && saveList(dir, data.areas);
}

RecurrenceRule weeklyOn(int weekday) {
  RecurrenceRule rule;
  rule.kind = 8;
  rule.count = -1;
  rule.holidayMode = 1;
  rule.setParam(1, 1);
  rule.setParam(2, static_cast<std::int16_t>(weekday));
  return rule;
}

RecurrenceRule monthlyOnDay(int day) {
  RecurrenceRule rule;
  rule.kind = 3;
  rule.count = 12;
  rule.holidayMode = -1;
  rule.setParam(1, 1);
  rule.setParam(2, static_cast<std::int16_t>(day));
  return rule;
}

// Makes `dir` a data directory the desktop program starts on: created when
// missing, with the shipped calendar definition and help file unless it
// has its own.
bool prepareDirectory(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!fileSystem().isDirectory(dir)) {
    printError("Das Verzeichnis " + dir + " kann nicht angelegt werden.");
    return false;
  }
  for (const char* name : {kDefinitionFileName, kHelpFileName}) {
    if (fileSystem().exists(dir + name)) continue;
    const std::string shipped = shippedFileName(name);
    if (shipped.empty() || !copyFileChecked(shipped, dir + name)) {
      printError(std::string("Die mitgelieferte Datei ") + name + " fehlt.");
      if (std::string(name) == kDefinitionFileName) return false;
    }
  }
  return true;
}

int demoCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() > 1) {
    printError("Aufruf: lumo demo [VERZEICHNIS]");
    return kExitUsage;
  }
  if (args.positional.size() == 1) {
    std::string named = args.positional[0];
    if (named.empty()) {
      printError("Aufruf: lumo demo [VERZEICHNIS]");
      return kExitUsage;
    }
    if (named.back() != '/') named += '/';
    context.dataDir = named;
  }
  const std::string& dir = context.dataDir;
  if (!prepareDirectory(dir)) return kExitUnusable;
  context.fillingDemo = true;
  if (!cliLockForWriting(context)) return cliStoreFailure();
  FileSystem& files = fileSystem();
  const std::string marker = dir + kDemoMarkerName;
  if (files.exists(marker)) {
    // A demo cut short: everything it had made goes, and it starts again.
    for (const char* name : kDemoMadeFiles) {
      if (files.exists(dir + name) && files.remove(dir + name) != kIoOk) {
        printError(std::string("Die Datei ") + name + " kann nicht entfernt werden.");
        return kExitUnusable;
      }
    }
  }
  for (const std::string& name : {std::string(kDataFileName), departmentFilePath(""),
                                  areaFilePath("")}) {
    if (!files.exists(dir + name)) continue;
    // A LUMO.TER that holds no record (its making cut short, or a store
    // just made) holds nothing of the user's.
    if (name == kDataFileName && holdsNoRecord(dir + name)) continue;
    printError("Das Verzeichnis enth\xC3\xA4lt schon Daten (" + name +
               "); lumo demo f\xC3\xBCllt nur ein leeres Verzeichnis.");
    return kExitUsage;
  }
  // The calendar first: without it nothing is written.
  if (!cliCalendar(context)) return kExitUnusable;
  // The store is opened (made) first, since opening it takes any marker
  // away; a cut before the marker leaves an empty store, which the next
  // demo takes.
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  // From here on the folder holds the demo's files only; the marker says
  // so until the demo is complete, so that one cut short is taken again.
  {
    std::unique_ptr<File> file;
    if (files.create(marker, &file) != kIoOk || file->close() != kIoOk) {
      printError("Das Verzeichnis " + dir + " kann nicht beschrieben werden.");
      return kExitUnusable;
    }
    files.syncDirectory(dir);
  }
  MasterData& data = cliMasterData(context);
  if (!saveMasterData(dir, data)) {
    printError("Die Abteilungen und Bereiche konnten nicht gespeichert werden.");
    return kExitUnusable;
  }
  SkipClashes skip;
  store->setQuestions(&skip);
  const Calendar& calendar = cliScheduleCalendar(context);

  Sequence random;
  int stored = 0;
  int failed = 0;
  auto store1 = [&](Appointment a) {
    const int clashesBefore = skip.clashes;
    if (store->storeAppointment(a)) ++stored;
    else if (skip.clashes == clashesBefore) ++failed;  // not a clash: a file step failed
  };
  const DayNumber today = Calendar::todayDayNumber();
  for (int offset = 0; offset < kDemoDays; ++offset) {
    const DayNumber day = today + offset;
    if (calendar.isFreeDayNumber(day)) continue;
    const int count = 1 + random.next(3);
    for (int i = 0; i < count; ++i) {
      const DemoArea& area = kAreas[random.next(6)];
      Appointment a = Appointment::makeNew(day, area.department);
      a.record.area = area.id;
      a.record.duration = area.duration;
      a.record.setText(utf8ToAnsi(kTexts[random.next(15)]));
      if (random.next(3) != 0) {
        a.record.startTime = static_cast<std::int16_t>(480 + 30 * random.next(16));
      }
      store1(a);
    }
  }
  // A few appointments that come up again.
  Appointment meeting = Appointment::makeNew(today, 1);
  meeting.record.area = 1;
  meeting.record.startTime = 1020;  // 17:00, after the sample day's bookings
  meeting.record.duration = 30;
  meeting.record.setText(utf8ToAnsi("Wochenbesprechung"));
  meeting.record.recurrence = weeklyOn(0);
  store1(meeting);
  Appointment invoice = Appointment::makeNew(today, 1);
  invoice.record.area = 3;
  invoice.record.setText(utf8ToAnsi("Monatsabschluss"));
  invoice.record.recurrence = monthlyOnDay(-1);
  store1(invoice);
  Appointment service = Appointment::makeNew(today + 7, 3);
  service.record.area = 6;
  service.record.setText(utf8ToAnsi("Dienstwagen zur Inspektion"));
  service.record.recurrence = monthlyOnDay(15);
  store1(service);

  cliCloseStore();
  if (failed > 0) {
    // The marker stays: the next demo takes the folder again.
    printError("Die Beispieltermine konnten nicht alle gespeichert werden.");
    return kExitUnusable;
  }
  files.remove(marker);
  files.syncDirectory(dir);
  std::printf("%d Termine angelegt.\n", stored);
  return kExitOk;
}

const CommandRegistration kDemo("demo", "demo [VERZEICHNIS] (ein leeres oder neues Verzeichnis)",
                                &demoCommand,
                                CommandOptions()
                                    .summary("Beispieldaten in einem leeren Verzeichnis anlegen")
                                    .positional(0, 1));

}  // namespace
