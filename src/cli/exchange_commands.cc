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
#include "cli/input_pieces.h"
#include "cli/list_pieces.h"
#include "cli/output_file.h"
#include "cli/stream_arguments.h"
#include "cli/ical_commands.h"
#include "cli/store_arguments.h"
#include "cli/text_argument.h"
#include "clipboard/text_form.h"
#include "clipboard/clipboard_format.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/paste.h"
#include "clipboard/rasktk2_form.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "common/string_table.h"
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

// The first pass of an import: every entry is checked as the edit dialog
// checks it, and nothing is stored.
class CheckingTarget : public PasteTarget {
 public:
  // `ownRecords`: the program's own record form, whose times and durations
  // are taken as they are (the paste has checked that they fit the day).
  CheckingTarget(const MasterData& data, bool ownRecords, std::vector<std::string>* faults)
      : data_(data), ownRecords_(ownRecords), faults_(faults) {}
  void setPaste(const Paste* paste) { paste_ = paste; }
  bool store(Appointment* appointment) override {
    AppointmentRecord checked = appointment->record;
    if (ownRecords_ && plausibleRecordTiming(checked.startTime, checked.duration))
      checked.startTime = -1;
    std::string fault = appointmentValuesFault(checked, data_);
    // A tab is kept: a pasted list line carries its columns in the text.
    if (fault.empty())
      fault = ansiTextFault(appointment->record.textString(), storedCharacterSet(), true);
    if (!fault.empty())
      faults_->push_back("Eintrag " + std::to_string(paste_->entryNumber()) + ": " + fault);
    return true;
  }

 private:
  const MasterData& data_;
  bool ownRecords_;
  std::vector<std::string>* faults_;
  const Paste* paste_ = nullptr;
};

// What the paste would show during the first pass, kept for the report.
class CollectingPrompts : public Prompts {
 public:
  explicit CollectingPrompts(std::vector<std::string>* shown) : shown_(shown) {}
  MessageResult messageBox(const std::string& text, const std::string&, MessageIcon,
                           MessageButtons buttons) override {
    std::string line = ansiToUtf8(text);
    for (char& c : line)
      if (c == '\n') c = ' ';
    shown_->push_back(line);
    return buttons == MessageButtons::ok ? MessageResult::ok : MessageResult::cancel;
  }
  void setWaitCursor(bool) override {}
  void beep() override {}

 private:
  std::vector<std::string>* shown_;
};

// The lines of a piece of a UTF-8 text file that hold what the store cannot
// take; `number` counts the lines over the pieces. False at a zero byte,
// which ends the text.
bool checkTextLines(const std::string& block, int* number, std::vector<std::string>* faults) {
  std::size_t start = 0;
  while (start < block.size()) {
    // Lines end as the paste reads them: CR LF and LF CR as a pair, a lone
    // CR or LF on its own.
    std::size_t end = block.find_first_of("\r\n", start);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(start, end - start);
    ++*number;
    start = end + 1;
    if (end < block.size() && start < block.size() &&
        (block[start] == '\r' || block[start] == '\n') && block[start] != block[end]) {
      ++start;
    }
    const std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
    // The symbol column of an exported line holds the symbol's code.
    line = withSymbolAsText(line);
    const std::string fault = textFault(line, storedCharacterSet(), true);
    if (!fault.empty()) faults->push_back("Zeile " + std::to_string(*number) + ": " + fault);
    if (zero != std::string::npos) return false;
  }
  return true;
}

// The data files of one run.
struct Session {
  Settings settings;
  MasterData data;
  Calendar* calendar = nullptr;
  std::unique_ptr<AppointmentStore> store;

  int open(CliContext& context, bool forWriting) {
    // The calendar first: without it the store is not touched.
    calendar = cliCalendar(context);
    if (!calendar) return kExitUnusable;
    readSettings(settingsFilePath(context.dataDir), &settings);
    setStoredCharacterSet(settings.characterSet);
    if (!loadLists(context.dataDir, &data)) return kExitUnusable;
    StoreOpenFailure failure = StoreOpenFailure::none;
    store = forWriting ? AppointmentStore::open(context.dataDir, &failure)
                       : AppointmentStore::openForReading(context.dataDir, &failure);
    if (!store) return failure == StoreOpenFailure::busy ? kExitBusy : kExitUnusable;
    store->leaveOutRunBackup();  // changes are kept, never undone
    store->setSchedule(calendar, &settings.workingHours);
    return kExitOk;
  }
};

// The bytes of one entry of a binary form; 0 for the text form's lines.
std::size_t entryBytes(Form form) {
  if (form == Form::lumorask) return AppointmentRecord::kSize;
  if (form == Form::rasktk2) return kRasktk2BlockSize;
  return 0;
}

// One pass of the paste over the whole input, piece by piece; false when
// the input could not be read (after its message).
bool pasteInput(Paste& paste, Form form, bool convert, InputPieces& input,
                PasteOutcome* outcome) {
  input.rewind();
  paste.begin();
  std::string piece;
  bool final = false;
  while (input.next(&piece, &final)) {
    if (convert) piece = utf8ToAnsi(piece);
    const bool goOn = form == Form::lumorask  ? paste.feedLumorask(piece)
                      : form == Form::rasktk2 ? paste.feedRasktk2(piece)
                                              : paste.feedText(piece, final);
    if (!goOn) break;
  }
  *outcome = paste.finish();
  return !input.failed();
}

int importCommand(CliContext& context, const CliArgs& args) {
  if (args.option("form") == "ics") return importIcsCommand(context, args);
  Form form;
  if (!readForm(args, &form)) return kExitUsage;
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo import [--form text|lumorask|rasktk2] DATEI");
    return kExitUsage;
  }
  InputPieces input;
  if (!input.open(args.positional[0], entryBytes(form))) return kExitUsage;
  Session session;
  int rc = session.open(context, true);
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

  // A text that is not UTF-8 throughout is taken as it stands, in the
  // store's code page, as the clipboard's text is.
  // One pass finds both; the line faults count only for a UTF-8 text.
  bool utf8 = form == Form::text;
  if (utf8) {
    std::vector<std::string> faults;
    std::string piece;
    bool final = false;
    bool lines = true;  // until the zero byte that ends the text
    int line = 0;
    while (utf8 && input.next(&piece, &final)) {
      utf8 = isValidUtf8(piece);
      if (utf8 && lines) lines = checkTextLines(piece, &line, &faults);
    }
    input.rewind();
    if (input.failed() || (utf8 && !faults.empty())) {
      if (utf8)
        for (const std::string& fault : faults) printError(fault);
      session.store->closeStore(false);
      return kExitUsage;
    }
  }
  // First every entry is checked, so that a faulty file stores nothing;
  // the answers of the options are the same in both passes.
  {
    std::vector<std::string> faults;
    CollectingPrompts collecting(&faults);
    ScopedPrompts quiet(collecting);
    CheckingTarget checking(session.data, form == Form::lumorask, &faults);
    OptionQuestions firstQuestions = questions;
    Paste paste(*session.calendar, session.data, firstQuestions, checking);
    checking.setPaste(&paste);
    PasteOutcome checked;
    const bool read = pasteInput(paste, form, utf8, input, &checked);
    if (read && checked.end == PasteEnd::cancelled) {
      faults.push_back("Eintrag " + std::to_string(paste.entryNumber()) + ": " +
                       (firstQuestions.missing.empty() ? std::string("abgebrochen")
                                                       : "es fehlt " + firstQuestions.missing));
    }
    if (!read || !faults.empty()) {
      session.store->closeStore(false);
      for (const std::string& fault : faults) printError(fault);
      return kExitUsage;
    }
  }

  StoreTarget target(*session.store);
  Paste paste(*session.calendar, session.data, questions, target);
  PasteOutcome outcome;
  const bool read = pasteInput(paste, form, utf8, input, &outcome);
  session.store->closeStore(false);

  if (context.json) {
    std::fputs("[", stdout);
    for (std::size_t i = 0; i < target.numbers.size(); ++i)
      std::printf(i ? ",%d" : "%d", static_cast<int>(target.numbers[i]));
    std::fputs("]\n", stdout);
  } else {
    for (std::int32_t n : target.numbers) std::printf("%d\n", n);
  }
  // A file read in the first pass but not in the second changed under the
  // import; what was stored before stays stored, as after a refusal.
  if (!read) return kExitRefused;
  // The checks passed: what is left is the store's refusal (a clash), each
  // named by the paste as it skipped the entry.
  switch (outcome.end) {
    case PasteEnd::complete: return kExitOk;
    case PasteEnd::cancelled:
    case PasteEnd::damaged: return kExitUsage;
    case PasteEnd::refused:
    default: return kExitRefused;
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
  int rc = session.open(context, false);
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
  int kind = kListAll;
  std::int16_t id = 0;
  if (args.has("department")) {
    MasterId master = 0;
    if (!readDepartmentArgument(session.data, args.option("department"), &master))
      return kExitUsage;
    kind = kListOneDepartment;
    id = static_cast<std::int16_t>(master);
  } else if (args.has("area")) {
    MasterId master = 0;
    if (!readAreaArgument(session.data, args.option("area"), &master)) return kExitUsage;
    kind = kListOneArea;
    id = static_cast<std::int16_t>(master);
  }

  long count = 0;
  if (form == Form::text) {
    // The clipboard's lines with CR LF, as UTF-8 and without the zero byte
    // that only the clipboard needs, written piece by piece as the list is
    // read: a long export holds one piece, never the whole list.
    // Indexes found damaged on the way are repaired; the walk is then made
    // again into a fresh file, since the pieces before may lack entries.
    std::unique_ptr<OutputFile> out;
    bool ok = false;
    bool damaged = true;
    for (int attempt = 0; attempt < 2 && damaged; ++attempt) {
      out = std::make_unique<OutputFile>();
      if (!out->open(args.positional[0])) return kExitRefused;
      count = 0;
      ok = forEachListPiece(*session.store, kind, id, range, [&](const AppointmentList& piece) {
        std::string text;
        for (const Appointment& a : piece.entries()) {
          text += ansiToUtf8(appointmentLine(session.data.departments, session.data.areas,
                                             kind, a.record));
          text += "\r\n";
        }
        out->write(text);
        count += piece.count();
        return true;
      }, &damaged);
      if (!ok) break;
    }
    session.store->closeStore(false);
    if (!ok) return kExitUnusable;
    if (!out->commit()) return kExitRefused;
  } else {
    // The two private forms are blocks with their entries counted up front.
    AppointmentList list;
    bool ok = false;
    bool damaged = true;
    for (int attempt = 0; attempt < 2 && damaged && (attempt == 0 || ok); ++attempt) {
      list.clear();
      ok = forEachListPiece(*session.store, kind, id, range, [&](const AppointmentList& piece) {
        for (const Appointment& a : piece.entries()) {
          if (!list.insert(a)) return false;
        }
        return true;
      }, &damaged);
    }
    session.store->closeStore(false);
    if (!ok) return kExitUnusable;
    const std::string contents = form == Form::lumorask ? buildLumoraskBlock(list.entries())
                                                        : buildRasktk2Block(list.entries());
    if (!writeOutputArgument(args.positional[0], contents)) return kExitRefused;
    count = list.count();
  }
  // On standard output the count would run into the exported text.
  if (args.positional[0] == "-") return kExitOk;
  if (context.json)
    std::printf("{\"count\":%ld}\n", count);
  else
    std::printf("%ld\n", count);
  return kExitOk;
}

CommandRegistration importRegistration(
    "import",
    "import [--form text|lumorask|rasktk2|ics] [--area X] [--department X] [--date D] "
    "[--from D] [--until D] [--round up|down] [--json] DATEI|-",
    importCommand,
    CommandOptions()
        .summary("Die Eintr\xC3\xA4ge einer Datei speichern, wie Einf\xC3\xBCgen es tut")
        .values({"form", "area", "department", "date", "round", "from", "until"})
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
