// lumo commands of resubmission rules: plan (the planning run), preview (the
// next occurrences), describe (the one-line description) and search (the
// text search).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "cli/appointment_json.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "cli/output_spool.h"
#include "cli/sorted_hits.h"
#include "cli/store_arguments.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "recurrence/recurrence_text.h"
#include "common/string_table.h"
#include "scheduling/planning_run.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "views/list_line.h"
#include "views/preview_text.h"
#include "views/text_search.h"

namespace {

// Four command handlers turn their arguments into calls on the calendar, the store and the
// recurrence code, and print plain lines or JSON according to context.json. Each returns at the
// first argument that does not hold, before any result is printed. Planning opens the store with
// cliStore, preview of a record and search use cliReadStore, and describe opens none. Search
// gathers its output in a spool so that the store can be closed before the text is copied out. The
// registrations at the end tie each name to its handler and its accepted options.
constexpr int kMaxPreviewCount = 1000;
constexpr int kNoAppointmentsFoundText = 72;  // "Keine Termine gefunden!"

int usage(const char* text) {
  printError(std::string("Aufruf: lumo ") + text);
  return kExitUsage;
}

bool readCount(const std::string& text, int* count) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be one number: "12x" leaves end at the x and is refused. A number too
  // large for long comes back as LONG_MAX and fails the upper bound.
  if (text.empty() || *end != '\0' || value < 1 || value > kMaxPreviewCount) {
    printError("Anzahl ung\xC3\xBCltig (1 bis " + std::to_string(kMaxPreviewCount) + "): " + text);
    return false;
  }
  *count = static_cast<int>(value);
  return true;
}

// --- plan -------------------------------------------------------------------

constexpr const char* kPlanUsage = "plan --until DATUM [SATZNUMMER...]";

// JSON carries both the new copies and the seeds; the plain form lists the copies only, one per
// line as record number, tab and date.
void printPlanReport(const CliContext& context, const PlanningReport& report) {
  if (context.json) {
    std::string out = "{\"created\":[";
    for (std::size_t i = 0; i < report.created.size(); ++i) {
      // The std::string makes the + a string concatenation; two bare literals could not be added.
      out += (i ? "," : "") + std::string("{\"record\":") +
             std::to_string(report.created[i].recordNumber) + ",\"date\":" +
             jsonString(isoDateText(report.created[i].date)) + "}";
    }
    out += "],\"seeds\":[";
    for (std::size_t i = 0; i < report.seeds.size(); ++i)
      out += (i ? "," : "") + std::to_string(report.seeds[i]);
    std::printf("%s]}\n", out.c_str());
    return;
  }
  for (const PlanningReport::Copy& copy : report.created)
    std::printf("%d\t%s\n", copy.recordNumber, isoDateText(copy.date).c_str());
}

int planCommand(CliContext& context, const CliArgs& args) {
  if (!args.has("until")) return usage(kPlanUsage);
  Calendar* loaded = cliCalendar(context);
  if (!loaded) return kExitUnusable;
  Calendar& calendar = *loaded;
  std::int32_t lastDay = 0;
  // The date is read before the store is opened, so a bad one ends the command without touching
  // the store's files.
  if (!readDateArgument(calendar, args.option("until"), &lastDay)) return kExitUsage;
  AppointmentStore* store = cliStore(context);
  if (!store) return cliStoreFailure();

  PlanningReport report;
  PlanningStatus status;
  // Without record numbers the run works from the date index; with them it plans just those
  // records.
  if (args.positional.empty()) {
    status = planFromDateIndex(*store, lastDay, &calendar, &report);
  } else {
    std::vector<Appointment> selected;
    for (const std::string& text : args.positional) {
      Appointment a;
      // All numbers are resolved before planning starts, so one bad number means that nothing is
      // planned.
      if (!readRecordArgument(*store, text, &a)) return kExitUsage;
      selected.push_back(a);
    }
    status = planSelected(*store, selected, lastDay, &calendar, &report);
  }
  // The report is printed whatever the status, so a stopped run still shows the copies it
  // recorded.
  printPlanReport(context, report);
  cliCloseStore();
  return status == PlanningStatus::stopped ? kExitRefused : kExitOk;
}

// --- preview ----------------------------------------------------------------

// The day's first holiday, as the preview line names it, or null.
std::string firstHolidayJson(const Calendar& calendar, DayNumber day) {
  // Day 0 stands for no date and must not reach dateOf; previewCommand passes such days on from
  // previewDays.
  if (day == 0) return "null";
  const Date date = Calendar::dateOf(day);
  const int n = Calendar::dayOfYear(date.day, date.month, date.year);
  for (std::int16_t index : calendar.holidaysOfDay(n, date.year)) {
    // A negative index ends the list, and it must be tested before it is used as a subscript.
    if (index < 0) break;
    return jsonString(ansiToUtf8(calendar.holidays()[index].name));
  }
  return "null";
}

constexpr const char* kPreviewUsage =
    "preview SATZNUMMER [--count N] | preview --rule REGEL --date DATUM [--count N]";

int previewCommand(CliContext& context, const CliArgs& args) {
  Calendar* loaded = cliCalendar(context);
  if (!loaded) return kExitUnusable;
  Calendar& calendar = *loaded;
  int count = kPreviewOccurrences;
  if (args.has("count") && !readCount(args.option("count"), &count)) return kExitUsage;

  RecurrenceRule rule;
  std::int32_t date = 0;
  // The rule and its date come either from one record or from both options together. A mix, such
  // as a record number with --date, falls through to the usage message.
  if (args.positional.size() == 1 && !args.has("rule") && !args.has("date")) {
    AppointmentStore* store = cliReadStore(context);
    if (!store) return cliStoreFailure();
    Appointment a;
    if (!readRecordArgument(*store, args.positional[0], &a)) return kExitUsage;
    rule = a.record.recurrence;
    date = a.record.date;
    // Rule and date are already copied out of the record, so the store is not held while the days
    // are worked out and printed.
    cliCloseStore();
  } else if (args.positional.empty() && args.has("rule") && args.has("date")) {
    if (!readRuleArgument(calendar, args.option("rule"), &rule)) return kExitUsage;
    if (!readDateArgument(calendar, args.option("date"), &date)) return kExitUsage;
  } else {
    return usage(kPreviewUsage);
  }
  // Tested after both branches, since a stored record may carry no recurrence at all.
  if (rule.kind == 0) {
    printError(stringTextUtf8(kNoRecurrenceText));
    return kExitUsage;
  }

  const std::vector<DayNumber> days = previewDays(date, rule, &calendar, count);
  if (context.json) {
    std::string out = "[";
    for (std::size_t i = 0; i < days.size(); ++i) {
      out += (i ? "," : "") + std::string("{\"date\":") +
             (days[i] != 0 ? jsonString(isoDateText(days[i])) : std::string("null")) +
             ",\"holiday\":" + firstHolidayJson(calendar, days[i]) + "}";
    }
    std::printf("%s]\n", out.c_str());
  } else {
    for (DayNumber day : days) printAnsiLine(previewLine(day, &calendar));
  }
  return kExitOk;
}

// --- describe ---------------------------------------------------------------

int describeCommand(CliContext& context, const CliArgs& args) {
  if (!args.has("rule") || !args.positional.empty()) return usage("describe --rule REGEL");
  // A description touches no file and steps over no day: a plain calendar
  // serves where the directory has none.
  static Calendar plain;
  Calendar* loaded = cliCalendar(context);
  Calendar& calendar = loaded ? *loaded : plain;
  RecurrenceRule rule;
  if (!readRuleArgument(calendar, args.option("rule"), &rule)) return kExitUsage;
  // The description is ANSI text: printAnsiLine takes it as it is, while the JSON form has to
  // convert it to UTF-8 first.
  const std::string text = recurrenceText(rule, &calendar);
  if (context.json) {
    std::printf("{\"text\":%s}\n", jsonString(ansiToUtf8(text)).c_str());
  } else {
    printAnsiLine(text);
  }
  return kExitOk;
}

// --- search -----------------------------------------------------------------

int searchCommand(CliContext& context, const CliArgs& args) {
  if (args.positional.size() != 1 || args.positional[0].empty())
    return usage("search [--case] MUSTER");
  AppointmentStore* store = cliReadStore(context);
  if (!store) return cliStoreFailure();
  const bool ignoreCase = !args.flag("case");
  // The pattern is converted to ANSI because it is compared with the record's text as stored. The
  // same ignoreCase goes to the pattern and the matcher, which have to agree.
  const SearchPattern pattern = compilePattern(argToAnsi(args.positional[0]), ignoreCase);
  const TextMatcher matcher(pattern, ignoreCase);
  const auto matches = [&](const Appointment& a) {
    // The view is bounded by usableTextLength, so the match does not depend on a terminating null
    // in the record.
    return matcher.matches(std::string_view(
        a.record.text, static_cast<std::size_t>(a.record.usableTextLength())));
  };
  const Calendar* calendar = cliCalendar(context);
  OutputSpool spool;
  long written = 0;
  // Receives the hits in batches from hits.finish. The count in written runs on across batches, so
  // with batches of two and one the comma goes before the second and third hit and never before
  // the first.
  const auto write = [&](const std::vector<Appointment>& hits) {
    std::string text;
    for (const Appointment& a : hits) {
      if (context.json) {
        text += (written ? ",\n" : "") + appointmentJson(a, cliMasterData(context), calendar);
      } else {
        text += ansiToUtf8(std::to_string(a.recordNumber) + "\t" +
                           appointmentLine(kListAll, a.record));
        text += '\n';
      }
      ++written;
    }
    spool.write(text);
  };
  if (context.json) spool.write("[");

  // One pass over LUMO.TER; the hits are sorted in memory, or in runs on
  // disk when there are many (sorted_hits.h), so that memory stays bounded
  // whatever the number of hits.
  SortedHits hits;
  bool gathered = true;
  // A record in use without a day of the calendar holds no appointment the
  // program made: it is named, never quietly left out (as list does).
  std::vector<std::int32_t> unreadable;
  bool found = store->forEachRecord([&](const Appointment& a) {
    // This test comes before the match, so such a record is reported even when its text does not
    // contain the pattern.
    if (a.record.date < kFirstDayNumber || a.record.date > kLastDayNumber) {
      unreadable.push_back(a.recordNumber);
      return true;
    }
    if (!matches(a)) return true;
    // A failed add is kept in gathered and also returned from the callback, so the failure is
    // known after the pass.
    gathered = hits.add(a);
    return gathered;
  });
  // The order of the conditions matters: finish, which calls write, runs only when the pass and
  // every add succeeded. It has to come before the store is closed, because write still fetches
  // the master data through the context.
  found = found && gathered && hits.finish(write);
  // Let go of the files before printing into a pipe that may wait.
  cliCloseStore();
  // Returning here skips spool.finish, so what was spooled is dropped with the spool and no half
  // list is copied out.
  if (!found) return kExitRefused;
  // The message does not end the command: with JSON and no hits the output is still a complete
  // "[]".
  if (written == 0) printError(stringTextUtf8(kNoAppointmentsFoundText));
  if (context.json) spool.write("]\n");
  spool.finish();
  if (!unreadable.empty()) {
    // Pushes the hits out before the record numbers are reported. The exit code then tells of the
    // unreadable records even though the hits were printed.
    std::fflush(stdout);
    printUnreadableRecords(unreadable);
    return kExitUnusable;
  }
  return kExitOk;
}

const CommandRegistration kPlan("plan", kPlanUsage, &planCommand,
                                CommandOptions()
                                    .summary("Der Planungslauf bis zu einem Datum")
                                    .values({"until"})
                                    .flags({"json"})
                                    .positional(0));
// The summary literal is split after \xA4 because a hex escape takes in every hex digit that
// follows, and the c of "chsten" is one.
const CommandRegistration kPreview("preview", kPreviewUsage, &previewCommand,
                                   CommandOptions()
                                       .summary("Die n\xC3\xA4" "chsten Termine einer Wiedervorlage")
                                       .values({"count", "rule", "date"})
                                       .flags({"json"})
                                       .positional(0, 1));
const CommandRegistration kDescribe("describe", "describe --rule REGEL [--json]", &describeCommand,
                                    CommandOptions()
                                        .summary("Die Beschreibung einer Wiedervorlage")
                                        .values({"rule"})
                                        .flags({"json"})
                                        .positional(0, 0));
const CommandRegistration kSearch("search", "search [--case] [--json] [--] MUSTER", &searchCommand,
                                  CommandOptions()
                                      .summary("Die Textsuche")
                                      .flags({"case", "json"})
                                      .positional(1, 1));

}  // namespace
