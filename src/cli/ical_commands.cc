// lumo's iCalendar import and export.
//
// Import prints each problem on stderr as "Zeile N: ..." (a clash also with
// the free slots of the week, as every lumo store command does) and at the
// end the summary of how many appointments were stored, updated and
// refused; with --json the summary is one JSON object on stdout.
#include "cli/ical_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "cli/cli_store.h"
#include "cli/store_arguments.h"
#include "cli/stream_arguments.h"
#include "common/codepage.h"
#include "ical/ical_exchange.h"
#include "masterdata/master_data.h"
#include "store/appointment_store.h"
#include "store/store_lock.h"
#include "views/list_selection.h"

int importIcsCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1) {
    printError("Aufruf: lumo import --form ics [--area X] [--department X] [--until D] "
               "[--round up|down] DATEI|-");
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
  std::string text;
  if (!readInputArgument(args.positional[0], &text, kMaxIcalFileSize)) return kExitUsage;

  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();
  MasterData& data = cliMasterData(context);
  Calendar& calendar = const_cast<Calendar&>(cliScheduleCalendar(context));

  IcalImportOptions options;
  options.read.roundUp = round == "up";
  options.read.until = defaultExpansionEnd(Calendar::todayDayNumber());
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

  const IcalImportSummary summary = importCalendar(*store, data, calendar, text, options);
  cliCloseStore();
  for (const EventProblem& p : summary.problems) {
    printError((p.line > 0 ? "Zeile " + std::to_string(p.line) + ": " : std::string()) + p.text);
  }
  if (context.json) {
    std::string records;
    for (std::size_t i = 0; i < summary.records.size(); ++i)
      records += (i ? "," : "") + std::to_string(summary.records[i]);
    std::printf("{\"events\":%d,\"stored\":%d,\"updated\":%d,\"refused\":%d,\"records\":[%s]}\n",
                summary.events, summary.stored, summary.updated, summary.refused,
                records.c_str());
  } else {
    std::printf("%s\n", importSummaryLine(summary).c_str());
  }
  if (summary.unusable) return kExitUnusable;
  if (summary.unreadable) return kExitUsage;
  return summary.refused > 0 ? kExitRefused : kExitOk;
}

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
  AppointmentList list;
  bool ok = false;
  if (args.has("department")) {
    MasterId id = 0;
    if (!readDepartmentArgument(data, args.option("department"), &id)) return kExitUsage;
    ok = store->listByDepartment(list, id, range.first, range.last);
  } else if (args.has("area")) {
    MasterId id = 0;
    if (!readAreaArgument(data, args.option("area"), &id)) return kExitUsage;
    ok = store->listByArea(list, id, range.first, range.last);
  } else {
    ok = store->listByDate(list, range.first, range.last);
  }
  if (!ok) return kExitUnusable;

  std::string text, problem;
  const bool made = exportCalendar(*store, data, &calendar, list.entries(), &text, &problem);
  cliCloseStore();
  if (!made) {
    printError(problem);
    return kExitUnusable;
  }
  const std::string& target = args.positional[0];
  if (!writeOutputArgument(target, text)) return kExitRefused;
  if (target == "-") return kExitOk;
  if (context.json)
    std::printf("{\"count\":%d}\n", list.count());
  else
    std::printf("%d\n", list.count());
  return kExitOk;
}
