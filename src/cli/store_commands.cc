// lumo commands of the appointment store: add, edit, delete, move, list,
// free, pack, rebuild and check; and the shared opening of the store.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "cli/appointment_json.h"
#include "cli/cli_prompts.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "cli/output_spool.h"
#include "cli/store_arguments.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/time_text.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "scheduling/free_slots.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "store/packing.h"
#include "store/store_checker.h"
#include "store/store_lock.h"
#include "store/store_key_check.h"
#include "store/store_questions.h"
#include "views/list_line.h"
#include "views/list_selection.h"

namespace {

// A clash is refused; what clashed and the free slots of the week go to
// stderr.
class RefusingQuestions : public StoreQuestions {
 public:
  // Holds references only, so store, calendar and working hours must outlive this object. In the
  // session they do, as the store is closed before the questions are destroyed.
  RefusingQuestions(AppointmentStore& store, const Calendar& calendar, const WorkingHours& hours)
      : store_(store), calendar_(calendar), hours_(hours) {}

  // Nobody is asked: the answer is giveUp whatever is found, and the search for free slots serves
  // only the messages. When that search fails, the reason for the refusal has already been printed
  // and the slots are left out.
  ClashChoice askClash(const Appointment& a, std::int16_t longest) override {
    const AppointmentRecord& r = a.record;
    std::string what = dateText(r.date) + ", " + formatTimeOfDay(r.startTime) + " - " +
                       formatTimeOfDay(static_cast<std::int16_t>(r.startTime + r.duration)) +
                       ": " + static_cast<char>(symbolOf(r.area)) + " " + r.textString();
    printError(ansiToUtf8(what));
    // A positive `longest` is the duration that would still fit at the wished time; otherwise the
    // time itself is taken.
    if (longest > 0) {
      printError("Gew\xC3\xBCnschte Dauer nicht m\xC3\xB6glich (max. " + std::to_string(longest) +
                 " min.)!");
    } else {
      printError("Gew\xC3\xBCnschter Termin ist belegt!");
    }
    std::vector<FreeSlot> slots;
    if (collectFreeSlots(store_, calendar_, hours_, a, &slots)) {
      if (slots.empty()) {
        printError("Kein freier Termin i. d. folgenden Woche!");
      } else {
        printError("Freie Zeitr\xC3\xA4ume:");
        for (const FreeSlot& slot : slots) printError(ansiToUtf8(freeSlotLine(calendar_, slot)));
      }
    }
    return ClashChoice::giveUp;
  }
  int chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>&) override { return -1; }
  int chooseStartTime(const FreeSlot&) override { return -1; }

 private:
  AppointmentStore& store_;
  const Calendar& calendar_;
  const WorkingHours& hours_;
};

// Everything cliStore opens, for the rest of the run.
struct StoreSession {
  // Set by loadSession, so that settings and lists are read once per run even when the store is
  // closed and opened again.
  bool loaded = false;
  bool listsSound = true;  // LUMO.ABT and LUMO.BER read without damage
  // The open store keeps a pointer to the working hours in here, so the settings must stay in
  // place while it is open.
  Settings settings;
  MasterData data;
  // Built from `data` and declared after it, so it is destroyed first.
  std::unique_ptr<ScopedMasterData> scopedData;
  // Stands in when no calendar could be loaded, for callers that need only the master data.
  // openSessionStore gives up without a real calendar, so no appointment is stored against this
  // one.
  Calendar plainCalendar;
  // Not owned: points to the calendar from cliCalendar or to plainCalendar, and is null until
  // loadSession has run.
  const Calendar* calendar = nullptr;
  // Why the last attempt to open or lock failed; cliStoreFailure turns it into the exit code.
  StoreOpenFailure failure = StoreOpenFailure::none;
  // close does not release it, so once taken the lock lasts until the session ends. Declared
  // before the store, it is also let go after it.
  std::unique_ptr<StoreLock> writerLock;
  std::unique_ptr<AppointmentStore> store;
  std::unique_ptr<RefusingQuestions> questions;

  // The store holds a plain pointer to `questions`, which as the later member would be destroyed
  // first. Closing here ends the store while its questions still exist.
  ~StoreSession() { close(); }
  void close() {
    // Makes a second call harmless: commands close the store themselves, and the destructor calls
    // this again.
    if (!store) return;
    store->closeStore(false);
    store.reset();
  }
};

StoreSession& session() {
  // Built on first use and destroyed at normal program exit. Commands that return early on a usage
  // error leave the store open and rely on that destructor to close it.
  static StoreSession instance;
  return instance;
}

void loadSession(CliContext& context) {
  StoreSession& s = session();
  if (s.loaded) return;
  // Set before the loading, so damaged lists are not read a second time; listsSound keeps the
  // outcome for rebuild.
  s.loaded = true;
  readSettings(settingsFilePath(context.dataDir), &s.settings);
  setStoredCharacterSet(s.settings.characterSet);
  s.listsSound = loadLists(context.dataDir, &s.data);
  s.scopedData = std::make_unique<ScopedMasterData>(s.data);
  s.calendar = cliCalendar(context);
  if (!s.calendar) s.calendar = &s.plainCalendar;
}

// Opens the store once per run, for writing or for reading.
AppointmentStore* openSessionStore(CliContext& context, bool forWriting) {
  StoreSession& s = session();
  // The first opening decides the mode: while a store is open, forWriting is ignored. After
  // cliCloseStore the next call opens a new one.
  if (s.store) return s.store.get();
  // Preset for the return just below, where no open call has reported a cause; the open calls get
  // a pointer to it and can replace it.
  s.failure = StoreOpenFailure::unusable;
  // Nothing is touched without the calendar: series would land on
  // holidays and clashes be checked against a week without them. The
  // loader has said what is missing.
  if (!cliCalendar(context)) return nullptr;
  loadSession(context);
  s.store = forWriting ? AppointmentStore::open(context.dataDir, &s.failure)
                       : AppointmentStore::openForReading(context.dataDir, &s.failure);
  if (!s.store) {
    // Other causes, such as a busy store, get no message at this point.
    if (s.failure == StoreOpenFailure::unusable) {
      printError("Die Termindatei kann nicht ge\xC3\xB6" "ffnet werden.");
    }
    return nullptr;
  }
  // lumo keeps its changes and never offers the undo: no run backup.
  s.store->leaveOutRunBackup();
  // Refers to the store, so it can be made only once the store is open. After a reopening it
  // replaces the object that belonged to the closed store.
  s.questions = std::make_unique<RefusingQuestions>(*s.store, *s.calendar, s.settings.workingHours);
  s.store->setQuestions(s.questions.get());
  s.store->setSchedule(s.calendar, &s.settings.workingHours);
  return s.store.get();
}

int refused() { return kExitRefused; }

// --- The line of the list command ---------------------------------------------

// The one place that decides how `lumo list` shows an appointment.
std::string listLineOf(int listKind, const Appointment& a) {
  return appointmentLine(listKind, a.record);
}

// --- add, edit, delete, move --------------------------------------------------

int storeOrRefuse(AppointmentStore& store, Appointment& a) {
  // Takes the appointment by reference, since add prints the record number from it afterwards.
  // When a clash was the cause, askClash has already explained it and this line adds the outcome.
  if (!store.storeAppointment(a)) {
    printError("Der Termin wurde nicht gespeichert.");
    return refused();
  }
  return kExitOk;
}

int addCommand(CliContext& context, const CliArgs& args) {
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  StoreSession& s = session();
  // The argument readers take a changeable Calendar, while the session hands it out as const.
  Calendar& calendar = const_cast<Calendar&>(*s.calendar);
  Appointment a = newCliAppointment(s.data, Calendar::todayDayNumber());
  // The `true` marks a new appointment, so a given area also sets department and duration.
  if (!applyAppointmentOptions(args, calendar, s.data, true, &a)) return kExitUsage;
  // Works because kExitOk is zero: any other code ends the command. The number is printed only
  // after a successful store, so a caller reading stdout gets none for a refused appointment.
  if (int rc = storeOrRefuse(*store, a)) return rc;
  std::printf("%d\n", a.recordNumber);
  cliCloseStore();
  return kExitOk;
}

int editCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo edit SATZNUMMER [--date ...]");
    return kExitUsage;
  }
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  StoreSession& s = session();
  Appointment a;
  if (!readRecordArgument(*store, args.positional[0], &a)) return kExitUsage;
  Calendar& calendar = const_cast<Calendar&>(*s.calendar);
  // The options are laid over the stored values and the whole record is checked. An appointment
  // whose area no longer exists is therefore refused even when only its text is changed, unless a
  // valid area is given too.
  if (!applyAppointmentOptions(args, calendar, s.data, false, &a)) return kExitUsage;
  const int rc = storeOrRefuse(*store, a);
  cliCloseStore();
  return rc;
}

// delete and move: each record in turn; the first refusal ends the command.
int eachRecord(CliContext& context, const CliArgs& args, bool move) {
  if (args.positional.empty() || (move && !args.has("date"))) {
    printError(move ? "Aufruf: lumo move SATZNUMMER... --date DATUM"
                    : "Aufruf: lumo delete SATZNUMMER...");
    return kExitUsage;
  }
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  Calendar& calendar = const_cast<Calendar&>(*session().calendar);
  std::int32_t date = 0;
  if (move && !readDateArgument(calendar, args.option("date"), &date)) return kExitUsage;
  // All numbers are read and checked before the first change, so a mistyped last number leaves
  // every record as it was.
  std::vector<Appointment> targets;
  for (const std::string& text : args.positional) {
    Appointment a;
    if (!readRecordArgument(*store, text, &a)) return kExitUsage;
    targets.push_back(a);
  }
  // What is stored stays stored: if the second of three records is refused, the first keeps its
  // change and the third is not touched.
  for (Appointment& a : targets) {
    if (move) a.record.date = date;
    else a.deleteMark = 1;
    if (int rc = storeOrRefuse(*store, a)) return rc;
  }
  cliCloseStore();
  return kExitOk;
}

int deleteCommand(CliContext& context, const CliArgs& args) { return eachRecord(context, args, false); }
int moveCommand(CliContext& context, const CliArgs& args) { return eachRecord(context, args, true); }

// --- list ----------------------------------------------------------------------

int listCommand(CliContext& context, const CliArgs& args) {
  // Works out range and filter, collects the lines in a spool, closes the store and only then lets
  // the spool finish. Because the output is held back, a list that turns out to rest on damaged
  // indexes can be dropped and made again without the user seeing both.
  AppointmentStore* store = cliReadStore(context);
  if (!store) return cliStoreFailure();
  StoreSession& s = session();
  Calendar& calendar = const_cast<Calendar&>(*s.calendar);

  const int period = periodArgument(args);
  const DayNumber today = Calendar::todayDayNumber();
  DayNumber date = today;
  if (args.has("date") && !readDateArgument(calendar, args.option("date"), &date)) {
    return kExitUsage;
  }
  DayRange range;
  if (!listPeriodRange(calendar, period, date, today, &range)) {
    printError("Kalendarium f\xC3\xBCr gew\xC3\xA4hlten Zeitraum ung\xC3\xBCltig!");
    return kExitUsage;
  }
  // Minus one means no filter. At most one of the two is set, and nextListedDay gets both to look
  // in the matching index.
  std::int16_t department = -1;
  std::int16_t area = -1;
  int kind = kListAll;
  if (args.has("department")) {
    MasterId id = 0;
    if (!readDepartmentArgument(s.data, args.option("department"), &id)) return kExitUsage;
    kind = kListOneDepartment;
    department = static_cast<std::int16_t>(id);
  } else if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(s.data, args.option("area"), &id)) return kExitUsage;
    kind = kListOneArea;
    area = static_cast<std::int16_t>(id);
  }
  const auto query = [&](AppointmentList& list, DayNumber first, DayNumber last) {
    // The same list object serves one piece after another, so the previous piece has to go first.
    list.clear();
    if (kind == kListOneDepartment) return store->listByDepartment(list, department, first, last);
    if (kind == kListOneArea) return store->listByArea(list, area, first, last);
    return store->listByDate(list, first, last);
  };
  OutputSpool spool;
  // Lives outside the pieces because the JSON comma goes before each entry but the very first of
  // the whole output. Starting the list again resets it together with the count.
  bool firstLine = true;
  std::int64_t listed = 0;
  const auto write = [&](const AppointmentList& list) {
    for (const Appointment& a : list.entries()) {
      if (context.json) {
        spool.write((firstLine ? "" : ",\n") + appointmentJson(a, s.data, s.calendar));
      } else {
        spool.writeAnsiLine(std::to_string(a.recordNumber) + "\t" + listLineOf(kind, a));
      }
      firstLine = false;
      ++listed;
    }
  };
  // The whole list in one query (from LUMO.TER, or from indexes rebuilt on
  // the way), after whatever was written before is forgotten.
  AppointmentList list;
  const auto listWhole = [&]() {
    if (!spool.discard()) return false;
    firstLine = true;
    listed = 0;
    // discard also dropped the opening bracket that walk had written. The closing one is added
    // after all passes, and only on success.
    if (context.json) spool.write("[");
    if (!query(list, range.first, range.last)) return false;
    write(list);
    return true;
  };
  // The list is read in pieces of days holding about kPiece appointments,
  // each starting at a day the index has keys for, so that a long list is
  // never held whole. Without the indexes it is one piece. When damaged
  // indexes are found on the way, the pieces listed so far may lack
  // appointments: the list is made again whole.
  const auto walk = [&]() {
    constexpr int kPiece = 20000;
    // Compared after each call that may touch the indexes. A changed count means they were
    // repaired on the way, so the pieces already written cannot be relied on.
    const int repairsBefore = store->indexRepairs();
    std::int64_t step = 7;
    if (context.json) spool.write("[");
    for (DayNumber from = range.first;;) {
      // False means the indexes cannot give the next day; the rest from `from` on is then read in
      // a single query. That query may itself set off a repair, hence the second comparison before
      // its result is written.
      DayNumber day = -1;
      if (!store->nextListedDay(department, area, from, &day)) {
        if (store->indexRepairs() != repairsBefore) return listWhole();
        if (!query(list, from, range.last)) return false;
        if (store->indexRepairs() != repairsBefore) return listWhole();
        write(list);
        return true;
      }
      // A negative day means no further entries. An empty range is thus a success with nothing
      // listed.
      if (day < 0 || day > range.last) return true;
      // The piece covers `step` days including the first: day 100 with step 7 ends at 106, and the
      // next search starts at 107. The sum is formed in 64 bits, so a large step cannot overflow
      // before it is cut to the range.
      const DayNumber last =
          day + step - 1 >= range.last ? range.last : static_cast<DayNumber>(day + step - 1);
      if (!query(list, day, last)) return false;
      if (store->indexRepairs() != repairsBefore) return listWhole();
      write(list);
      // Leaving here also means last + 1 is formed only while it still lies within the range.
      if (last >= range.last) return true;
      from = last + 1;
      // Adapts the next piece to how dense this one was: above 20000 entries the step shrinks from
      // 7 to 3 to 1, below 10000 it grows from 7 to 14 to 28. One day is the smallest piece, so a
      // single day is held whole however full it is.
      if (list.count() > kPiece && step > 1) step /= 2;
      else if (list.count() < kPiece / 2 && step < (1 << 24)) step *= 2;
    }
  };
  bool ok = walk();
  // Every appointment by the date index must be every record in use; a
  // shorter list was walked over damaged pages that told nothing.
  if (ok && kind == kListAll && period == kPeriodAll && store->indexesInUse() &&
      listed != store->dataFile().usedCount()) {
    store->reportIndexesShort();
    ok = listWhole();
  }
  // Copied, because closing the store destroys the object it comes from.
  const std::vector<std::int32_t> unreadable = store->unreadableRecords();
  // Let go of the files before printing into a pipe that may wait.
  cliCloseStore();
  if (!ok) return refused();
  if (context.json) spool.write("]\n");
  spool.finish();
  // The readable appointments are printed all the same; the exit code tells a script that the list
  // is incomplete.
  if (!unreadable.empty()) {
    printUnreadableRecords(unreadable);
    return kExitUnusable;
  }
  return kExitOk;
}

// --- free --------------------------------------------------------------------

int freeCommand(CliContext& context, const CliArgs& args) {
  if (!args.has("date") || !args.has("duration") || !args.has("area")) {
    printError("Aufruf: lumo free --date DATUM --duration MINUTEN --area BEREICH");
    return kExitUsage;
  }
  AppointmentStore* store = cliReadStore(context);
  if (!store) return cliStoreFailure();
  StoreSession& s = session();
  Calendar& calendar = const_cast<Calendar&>(*s.calendar);
  // Serves only as the wish for the search and is not stored. The fields that collectFreeSlots may
  // look at beyond the three options keep the values of a new appointment.
  Appointment wish = newCliAppointment(s.data, Calendar::todayDayNumber());
  MasterId area = 0;
  if (!readDateArgument(calendar, args.option("date"), &wish.record.date) ||
      !readDurationArgument(args.option("duration"), &wish.record.duration) ||
      !readAreaArgument(s.data, args.option("area"), &area)) {
    return kExitUsage;
  }
  wish.record.area = area;
  std::vector<FreeSlot> slots;
  if (!collectFreeSlots(*store, calendar, s.settings.workingHours, wish, &slots)) {
    return refused();
  }
  // Goes to stderr, so with --json the output on stdout is still a valid, empty array.
  if (slots.empty()) printError("Kein freier Termin i. d. folgenden Woche!");
  if (context.json) {
    std::string out = "[";
    // The slack is how many minutes the start may move: earliest 540 with slack 30 gives 570 as
    // the latest start.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const FreeSlot& slot = slots[i];
      out += (i ? ",\n" : "") + std::string("{\"date\":") + jsonString(isoDateText(slot.day)) +
             ",\"earliest\":" + jsonString(formatTimeOfDay(slot.earliestStart)) +
             ",\"latest\":" +
             jsonString(formatTimeOfDay(static_cast<std::int16_t>(slot.earliestStart + slot.slack))) +
             ",\"slack\":" + std::to_string(slot.slack) + "}";
    }
    std::printf("%s]\n", out.c_str());
  } else {
    for (const FreeSlot& slot : slots) printAnsiLine(freeSlotLine(calendar, slot));
  }
  cliCloseStore();
  return kExitOk;
}

// --- pack, rebuild, check ----------------------------------------------------------

int packCommand(CliContext& context, const CliArgs&) {
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  CliPrompts yes(true);
  // Puts `yes` in place for the packing and refers to it, so it is declared second and destroyed
  // first.
  ScopedPrompts scoped(yes);
  const PackResult result = packStore(*store, {});
  cliCloseStore();
  // Only a failure counts as refused; every other result of packStore ends with success.
  return result == PackResult::failed ? kExitRefused : kExitOk;
}

int rebuildCommand(CliContext& context, const CliArgs&) {
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  const bool ok = store->rebuildIndexes();
  // The store is closed before the records are checked, since that check opens the file by its
  // path.
  cliCloseStore();
  if (!ok) return kExitRefused;
  // What check would then report: the rebuild took every record, the
  // damaged ones too, and the master files are not its business but the
  // user's to hear of.
  std::vector<std::string> faults;
  checkAppointmentRecords(context.dataDir + kDataFileName, &faults);
  // listsSound was set when opening the store loaded the lists, so they are not read again here.
  if (!session().listsSound) faults.push_back(utf8ToAnsi("LUMO.ABT oder LUMO.BER ist beschädigt."));
  for (const std::string& fault : faults) printError(ansiToUtf8(fault));
  return faults.empty() ? kExitOk : kExitUnusable;
}

int checkCommand(CliContext& context, const CliArgs&) {
  // Goes to the files directly and opens no session store, so the faults are reported as found and
  // not after an opening for writing has put something right.
  const std::string& dir = context.dataDir;
  std::vector<std::string> faults;
  // What the next writer's open puts right by itself: told, but the files
  // are not unusable for it.
  std::vector<std::string> notes;
  if (!fileSystem().exists(dir + kDataFileName)) {
    printError("Keine Termindatei in " + dir);
    return kExitUnusable;
  }
  // The files are read as they lie, with no change going on meanwhile.
  std::unique_ptr<StoreLock> reading;
  std::string holder;
  // Only a denied lock ends the command; with any other code the check goes on.
  if (StoreLock::acquire(dir, StoreAccess::read, &reading, &holder) == kIoAccessDenied) {
    printError("Die Termindatei wird gerade von einem anderen Programm ge\xC3\xA4ndert (" +
               holder + ").");
    return kExitBusy;
  }
  if (dataFileHoldsNoHeader(dir)) {
    notes.push_back(utf8ToAnsi("LUMO.TER wurde nicht fertig angelegt und enthält keinen Termin; "
                               "sie wird beim nächsten Speichern neu angelegt."));
  } else {
    bool dataSound = checkRecordFile(dir + kDataFileName, AppointmentRecord::kSize, &faults);
    // Single records are looked at only when the file as a whole is sound; otherwise one
    // structural fault would bring a string of misleading ones after it.
    if (dataSound) checkAppointmentRecords(dir + kDataFileName, &faults);
    // A writer that is alive (the desktop program) keeps its marker for the
    // run but leaves the files whole between its changes: they are checked
    // as they lie. Without one, indexes that are not current are no fault:
    // every reader then reads LUMO.TER itself, and the next writer's open
    // builds them anew.
    const bool current = storeFilesAgree(dir) || StoreLock::writerAlive(dir);
    // Kept apart from `faults`, because whether they count is decided only below, by `current`.
    std::vector<std::string> indexFaults;
    bool indexesSound = true;
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      // The call stands to the left of && so that each index is checked even after one has failed;
      // the other way round the first fault would hide the rest.
      indexesSound = checkIndexFile(dir + name, 10, true, &indexFaults) && indexesSound;
    }
    // Comparing keys with records makes sense only when both sides can be read without damage.
    if (dataSound && indexesSound) indexesSound = checkStoreKeys(dir, &indexFaults);
    // For indexes that are out of date the collected faults are dropped and a single note takes
    // their place.
    if (current) {
      faults.insert(faults.end(), indexFaults.begin(), indexFaults.end());
    } else {
      notes.push_back(utf8ToAnsi(
          "Die Indexdateien sind nicht auf dem Stand von LUMO.TER (ein Lauf wurde nicht "
          "beendet); bis sie beim nächsten Öffnen zum Schreiben neu aufgebaut werden, wird "
          "LUMO.TER direkt gelesen."));
    }
  }
  MasterData data;
  if (!loadLists(dir, &data)) {
    faults.push_back(utf8ToAnsi("LUMO.ABT oder LUMO.BER ist beschädigt."));
  }
  if (context.json) {
    const auto array = [](const std::vector<std::string>& lines) {
      std::string out = "[";
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // The collected lines are in the ANSI character set, while JSON needs UTF-8.
        out += (i ? "," : "") + jsonString(ansiToUtf8(lines[i]));
      }
      return out + "]";
    };
    // Notes have no part in `sound` or in the exit code, which both depend on the faults alone.
    std::printf("{\"sound\":%s,\"faults\":%s,\"notes\":%s}\n",
                faults.empty() ? "true" : "false", array(faults).c_str(), array(notes).c_str());
  } else {
    for (const std::string& note : notes) printAnsiLine("Hinweis: " + note);
    if (faults.empty()) std::printf("Keine Fehler gefunden.\n");
    for (const std::string& fault : faults) printAnsiLine(fault);
  }
  return faults.empty() ? kExitOk : kExitUnusable;
}

// Shared by add and edit, which differ only in the number of positional arguments; minimum and
// maximum are the same, so the count is exact. An option added to applyAppointmentOptions has to
// be named here too.
CommandOptions appointmentOptions(const char* summary, int positional) {
  return CommandOptions()
      .summary(summary)
      .values({"date", "time", "duration", "area", "department", "rule", "text"})
      .positional(positional, positional);
}

// The handlers are not called by name anywhere here; they are reached through the pointers given
// to these registrations.
const CommandRegistration kAdd(
    "add", "add [--date D] [--time HH:MM] [--duration MIN] [--area X] [--department X] "
           "[--rule REGEL] [--text TEXT]",
    &addCommand, appointmentOptions("Einen Termin speichern; gibt seine Satznummer aus", 0));
const CommandRegistration kEdit("edit", "edit SATZNUMMER [Optionen wie add]", &editCommand,
                                appointmentOptions("Einen Termin \xC3\xA4ndern", 1));
const CommandRegistration kDelete("delete", "delete SATZNUMMER...", &deleteCommand,
                                  CommandOptions().summary("Termine l\xC3\xB6schen").positional(1));
const CommandRegistration kMove("move", "move SATZNUMMER... --date D", &moveCommand,
                                CommandOptions()
                                    .summary("Termine auf ein anderes Datum legen")
                                    .values({"date"})
                                    .positional(1));
// The exclusive groups keep out combinations that listCommand would settle silently: a department
// would win over an area, and --month over the shorter periods. --all is accepted for clarity and
// changes nothing.
const CommandRegistration kList(
    "list", "list [--day|--week|--month|--all] [--date D] [--department X | --area X] [--json]",
    &listCommand,
    CommandOptions()
        .summary("Die Termine eines Zeitraums in der Reihenfolge des Listenfensters")
        .values({"date", "department", "area"})
        .flags({"day", "week", "month", "all", "json"})
        .exclusive({"day", "week", "month", "all"})
        .exclusive({"department", "area"})
        .positional(0, 0));
const CommandRegistration kFree("free", "free --date D --duration MIN --area X [--json]",
                                &freeCommand,
                                CommandOptions()
                                    .summary("Die freien Zeitr\xC3\xA4ume der Woche ab einem Datum")
                                    .values({"date", "duration", "area"})
                                    .flags({"json"})
                                    .positional(0, 0));
const CommandRegistration kPack("pack", "pack", &packCommand,
                                CommandOptions().summary("Die Termindatei packen").positional(0, 0));
const CommandRegistration kRebuild("rebuild", "rebuild", &rebuildCommand,
                                   CommandOptions()
                                       .summary("Die Indexdateien neu aufbauen")
                                       .positional(0, 0));
const CommandRegistration kCheck("check", "check [--json]", &checkCommand,
                                 CommandOptions()
                                     .summary("Alle Dateien pr\xC3\xBC" "fen")
                                     .flags({"json"})
                                     .positional(0, 0));

}  // namespace

void printUnreadableRecords(const std::vector<std::int32_t>& numbers) {
  std::string list;
  // Names the first 20 and counts the rest: 23 numbers give 20 and "und 3 weitere". An empty list
  // is for the caller to rule out, as listCommand does.
  for (std::size_t i = 0; i < numbers.size() && i < 20; ++i) {
    list += (i ? ", " : "") + std::to_string(numbers[i]);
  }
  if (numbers.size() > 20) list += " und " + std::to_string(numbers.size() - 20) + " weitere";
  printError("Nicht lesbare S\xC3\xA4tze in LUMO.TER (nicht aufgelistet): " + list +
             ". \"lumo check\" pr\xC3\xBC" "ft die Dateien.");
}

AppointmentStore* cliStore(CliContext& context) { return openSessionStore(context, true); }

AppointmentStore* cliReadStore(CliContext& context) { return openSessionStore(context, false); }

int cliStoreFailure() {
  // Only a busy store gets its own code, so that a script can try again later; a folder without
  // write access counts as unusable. Meaningful only after an opening or locking has failed.
  return session().failure == StoreOpenFailure::busy ? kExitBusy : kExitUnusable;
}

bool cliLockForWriting(CliContext& context) {
  StoreSession& s = session();
  // The lock stays in the session, so repeated calls cost nothing and do not compete with the
  // run's own lock.
  if (s.writerLock) return true;
  std::string holder;
  // The files it makes take the mode and group of LUMO.TER.
  fileSystem().setModelFile(context.dataDir + kDataFileName);
  const IoCode code =
      StoreLock::acquire(context.dataDir, StoreAccess::write, &s.writerLock, &holder);
  if (code == kIoAccessDenied) {
    printError("Die Dateien in " + context.dataDir +
               " werden gerade von einem anderen Programm ge\xC3\xA4ndert (" + holder + ").");
    s.failure = StoreOpenFailure::busy;
    return false;
  }
  if (code == kIoWriteProtected) {
    printError("In das Verzeichnis " + context.dataDir +
               " kann nicht geschrieben werden (nur Lesezugriff).");
    s.failure = StoreOpenFailure::readOnlyFolder;
    return false;
  }
  // A change of the user's makes a folder of a demo cut short the user's.
  const std::string demoMarker = context.dataDir + kDemoMarkerName;
  // Done only once the lock is held, so a refused writer leaves the marker alone. The run that
  // fills the demo keeps it.
  if (!context.fillingDemo && fileSystem().exists(demoMarker)) fileSystem().remove(demoMarker);
  return true;
}

// Lists, settings and writer lock stay with the session, so a later cliStore or cliReadStore only
// has to open the store again.
void cliCloseStore() { session().close(); }

// Needs no open store. The reference stays valid until the program ends, because the session is a
// static object.
MasterData& cliMasterData(CliContext& context) {
  loadSession(context);
  return session().data;
}

const Calendar& cliScheduleCalendar(CliContext& context) {
  // Has to come first: it is what sets the pointer, to plainCalendar if need be, so the
  // dereference below never meets null.
  loadSession(context);
  return *session().calendar;
}
