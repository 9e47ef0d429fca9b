// lumo's iCalendar import and export.
//
// Import prints each problem on stderr as "Zeile N: ..." (a clash also with
// the free slots of the week, as every lumo store command does) and at the
// end the summary of how many appointments were stored, updated and
// refused; with --json the summary is one JSON object on stdout.
#include "cli/ical_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "cli/cli_store.h"
#include "cli/store_arguments.h"
#include "cli/stream_arguments.h"
#include "common/codepage.h"
#include "common/io_error.h"
#include "ical/ical_exchange.h"
#include "masterdata/master_data.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "store/store_lock.h"
#include "views/list_selection.h"

namespace {

// Standard input ("-"), a pipe or a device copied into an unnamed
// temporary file, positioned at its start; null (errno set) on failure.
std::FILE* copyToTemporary(const std::string& name) {
  std::FILE* in = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (!in) return nullptr;
  std::FILE* copy = std::tmpfile();
  std::vector<char> buffer(1 << 20);
  std::size_t n;
  bool ok = copy != nullptr;
  while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
    ok = std::fwrite(buffer.data(), 1, n, copy) == n;
  ok = ok && !std::ferror(in) && std::fflush(copy) == 0;
  if (in != stdin) std::fclose(in);
  if (!ok) {
    const int error = errno;
    if (copy) std::fclose(copy);
    errno = error;
    return nullptr;
  }
  std::rewind(copy);
  return copy;
}

}  // namespace

int importIcsCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo import --form ics [--area X] [--department X] [--from D] "
               "[--until D] [--round up|down] DATEI|-");
    return kExitUsage;
  }
  if (args.has("date")) {
    printError("--date gilt nicht für iCalendar: jeder Termin bringt sein Datum mit.");
    return kExitUsage;
  }
  const std::string round = args.option("round", "up");
  if (round != "up" && round != "down") {
    printError("--round: up oder down");
    return kExitUsage;
  }
  // Read one event at a time, from the file itself, or for standard input
  // and pipes from an unnamed temporary copy (the reader walks it thrice).
  const std::string& name = args.positional[0];
  struct stat st;
  const bool regular = name != "-" && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::FILE* input = regular ? std::fopen(name.c_str(), "rb") : copyToTemporary(name);
  if (!input) {
    printError(ansiToUtf8(ioErrorText(ioCodeFromErrno(errno))) + ": " + name);
    return kExitUsage;
  }
  struct Closer {
    std::FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{input};
  FileSource source(input);

  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  MasterData& data = cliMasterData(context);
  Calendar& calendar = const_cast<Calendar&>(cliScheduleCalendar(context));

  IcalImportOptions options;
  options.read.roundUp = round == "up";
  // An open-ended series arrives from today to a year from today unless
  // the user names the window.
  options.read.from = Calendar::todayDayNumber();
  options.read.until = defaultExpansionEnd(Calendar::todayDayNumber());
  if (args.has("from") && !readDateArgument(calendar, args.option("from"), &options.read.from))
    return kExitUsage;
  if (args.has("until") && !readDateArgument(calendar, args.option("until"), &options.read.until))
    return kExitUsage;
  if (args.has("area")) {
    if (!readAreaArgument(data, args.option("area"), &options.area)) return kExitUsage;
    options.hasArea = true;
  }
  if (args.has("department")) {
    if (!readDepartmentArgument(data, args.option("department"), &options.department))
      return kExitUsage;
    options.hasDepartment = true;
  }

  const IcalImportSummary summary =
      importCalendarStream(*store, data, calendar, source, options);
  cliCloseStore();
  for (const EventProblem& p : summary.problems) {
    printError((p.line > 0 ? "Zeile " + std::to_string(p.line) + ": " : std::string()) + p.text);
  }
  if (context.json) {
    std::string records;
    for (std::size_t i = 0; i < summary.records.size(); ++i)
      records += (i ? "," : "") + std::to_string(summary.records[i]);
    std::printf("{\"events\":%d,\"stored\":%d,\"updated\":%d,\"removed\":%d,"
                "\"refused\":%d,\"adapted\":%d,\"records\":[%s]}\n",
                summary.events, summary.stored, summary.updated, summary.removed,
                summary.refused, summary.adapted, records.c_str());
  } else {
    std::printf("%s\n", importSummaryLine(summary).c_str());
  }
  if (summary.unusable) return kExitUnusable;
  if (summary.unreadable) return kExitUsage;
  return summary.refused > 0 ? kExitRefused : kExitOk;
}

namespace {

// The export's target, written one piece at a time: a regular file (or a
// new name) through a temporary file beside it that replaces it only when
// everything is written, standard output as it comes, a named pipe or a
// device directly.
class IcsTarget {
 public:
  explicit IcsTarget(const std::string& name) : name_(name) {}
  ~IcsTarget() {
    if (file_ && file_ != stdout) std::fclose(file_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
  }

  bool open() {
    if (name_ == "-") {
      file_ = stdout;
      return true;
    }
    struct stat st;
    if (::stat(name_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      file_ = std::fopen(name_.c_str(), "wb");
    } else {
      const std::size_t slash = name_.rfind('/');
      std::string pattern =
          (slash == std::string::npos ? std::string() : name_.substr(0, slash + 1)) + "WGXXXXXX";
      const int fd = ::mkstemp(&pattern[0]);
      if (fd >= 0) {
        temporary_ = pattern;
        file_ = ::fdopen(fd, "wb");
        if (::stat(name_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        else ::fchmod(fd, 0644 & ~currentUmask());
      }
    }
    if (!file_) printError(ansiToUtf8(ioErrorText(ioCodeFromErrno(errno, true))) + ": " + name_);
    return file_ != nullptr;
  }

  bool write(const std::string& piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), file_) == piece.size()) return true;
    failed_ = true;
    return false;
  }

  bool finish() {
    bool ok = !failed_ && std::fflush(file_) == 0;
    if (ok && !temporary_.empty()) ok = ::fsync(::fileno(file_)) == 0;
    if (file_ != stdout) {
      ok = std::fclose(file_) == 0 && ok;
      file_ = nullptr;
    }
    if (ok && !temporary_.empty()) {
      ok = std::rename(temporary_.c_str(), name_.c_str()) == 0;
      if (ok) temporary_.clear();
    }
    if (!ok) printError(ansiToUtf8(ioErrorText(kIoWriteFault)) + ": " + name_);
    return ok;
  }

 private:
  static mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }

  std::string name_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// The days of [first, last] with appointments, a month's worth at a time,
// so that an export of any size holds one piece of the list.
constexpr DayNumber kPieceDays = 31;

}  // namespace

int exportIcsCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo export --form ics [--day|--week|--month|--all] [--date D] "
               "[--department X | --area X] DATEI|-");
    return kExitUsage;
  }
  // The export hands out UIDs, which it keeps in LUMO.UID; from a folder
  // that cannot be written it exports all the same, with the UIDs not yet
  // given made for this export only.
  bool writable = true;
  {
    std::unique_ptr<StoreLock> probe;
    writable = StoreLock::acquire(context.dataDir, StoreAccess::write, &probe, nullptr) !=
               kIoWriteProtected;
  }
  AppointmentStore* store = writable ? cliStore(context) : cliReadStore(context);
  if (!store) return cliStoreFailure();
  MasterData& data = cliMasterData(context);
  Calendar& calendar = const_cast<Calendar&>(cliScheduleCalendar(context));

  const int period = periodArgument(args);
  const DayNumber today = Calendar::todayDayNumber();
  DayNumber date = today;
  if (args.has("date") && !readDateArgument(calendar, args.option("date"), &date))
    return kExitUsage;
  DayRange range;
  if (!listPeriodRange(calendar, period, date, today, &range)) {
    showInvalidPeriod();
    return kExitUsage;
  }
  std::int16_t department = -1, area = -1;
  if (args.has("department")) {
    MasterId id = 0;
    if (!readDepartmentArgument(data, args.option("department"), &id)) return kExitUsage;
    department = id;
  } else if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(data, args.option("area"), &id)) return kExitUsage;
    area = id;
  }
  auto listPiece = [&](AppointmentList& list, DayNumber first, DayNumber last) {
    if (department >= 0) return store->listByDepartment(list, department, first, last);
    if (area >= 0) return store->listByArea(list, area, first, last);
    return store->listByDate(list, first, last);
  };
  int count = 0;
  const AppointmentWalk walk = [&](const std::function<bool(const Appointment&)>& visit) {
    count = 0;
    DayNumber from = range.first;
    while (from <= range.last) {
      // Empty stretches are skipped by the index; a store read by scanning
      // goes in fixed pieces.
      std::int32_t next = from;
      if (store->indexesInUse() && store->nextListedDay(department, area, from, &next)) {
        if (next < 0 || next > range.last) return true;
        from = next;
      }
      const DayNumber last =
          range.last - from < kPieceDays ? range.last : static_cast<DayNumber>(from + kPieceDays);
      AppointmentList list;
      if (!listPiece(list, from, last)) return false;
      for (const Appointment& a : list.entries()) {
        ++count;
        if (!visit(a)) return false;
      }
      if (last == range.last) break;
      from = last + 1;
    }
    return true;
  };

  IcsTarget target(args.positional[0]);
  if (!target.open()) {
    cliCloseStore();
    return kExitRefused;
  }
  std::string problem;
  const bool made = exportCalendarStream(
      *store, data, &calendar, walk, [&](const std::string& piece) { return target.write(piece); },
      &problem);
  cliCloseStore();
  if (!made) {
    printError(problem);
    return kExitUnusable;
  }
  if (!target.finish()) return kExitRefused;
  if (args.positional[0] == "-") return kExitOk;
  if (context.json)
    std::printf("{\"count\":%d}\n", count);
  else
    std::printf("%d\n", count);
  return kExitOk;
}
