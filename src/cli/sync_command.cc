// lumo sync: two-way sync of the store with a CalDAV server.
//
// The address and the user come from --url and --user, else from the
// "Synchronisation" section of LumoRask.INI; the password from
// --password-file (a file only its owner may read) or the environment
// variable LUMO_SYNC_PASSWORD, never from the command line, where every
// user of the machine could read it. Conflicts are resolved with
// --keep-mine UID[,UID...] ("meine behalten") and --take-server
// UID[,UID...] ("Server übernehmen"); --keep-mine with the href of an
// event that could not be taken leaves it out until it changes. Exit code
// 2 while conflicts, refusals or skipped events remain or the server
// refused a step; 4 when another program holds the store, as for every
// writer. --dry-run opens the store for reading and writes no file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "cli/sync_command.h"
#include "cli/store_arguments.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "masterdata/master_data.h"
#include "settings/settings_file.h"
#include "settings/sync_settings.h"
#include "store/appointment_store.h"
#include "sync/curl_transport.h"
#include "sync/ical_event_codec.h"
#include "sync/password_file.h"
#include "sync/sync_engine.h"
#include "sync/sync_url.h"

namespace {

// Cuts a comma-separated option value into its parts and drops empty ones, so "a,,b," gives a and
// b, and an empty value gives an empty list. Blanks are not trimmed and stay part of the UID.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The bound is <=, not <, because after a trailing comma `start` equals the size. For "a," the
  // second round starts at 2, finds no comma, gets an empty part from substr (valid at the end of
  // the string) and stops.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The literals are UTF-8 bytes. Where a letter that is also a hex digit follows an escape, as the
// b after \xBC, the literal is split in two; otherwise the escape would swallow that letter.
const char* kindText(ConflictKind kind) {
  switch (kind) {
    case ConflictKind::clash: return "\xC3\xBC" "berschneidet einen Termin hier";
    case ConflictKind::both: return "hier und auf dem Server ge\xC3\xA4ndert";
    case ConflictKind::deletedHere: return "hier gel\xC3\xB6scht, auf dem Server ge\xC3\xA4ndert";
    case ConflictKind::deletedThere: return "hier ge\xC3\xA4ndert, auf dem Server gel\xC3\xB6scht";
  }
  return "";
}

// An id without an area in the master data is shown as its number, so that the line still tells
// which area was meant. Names are held in the ANSI code page and converted for output.
std::string areaNameOf(const MasterData& data, std::int16_t id) {
  const Area* a = data.areas.findById(id);
  return a ? ansiToUtf8(a->name) : std::to_string(id);
}

// "2024-12-24 10:00 60 min  Besprechungsraum  Kundentermin"
std::string lineOf(const MasterData& data, const AppointmentRecord& r) {
  std::string out = isoDateText(r.date);
  // A negative start time means an appointment without a time; its duration is then left out as
  // well.
  if (r.startTime >= 0)
    out += " " + formatTimeOfDay(r.startTime) + " " + std::to_string(r.duration) + " min";
  return out + "  " + areaNameOf(data, r.area) + "  " + ansiToUtf8(r.textString());
}

// Here an appointment without a time keeps its duration and gets "start":null, unlike the text
// line of lineOf, which drops both.
std::string jsonRecord(const MasterData& data, const AppointmentRecord& r) {
  std::string out = "{\"date\":" + jsonString(isoDateText(r.date)) + ",\"start\":";
  out += r.startTime >= 0 ? jsonString(formatTimeOfDay(r.startTime)) : "null";
  out += ",\"duration\":" + std::to_string(r.duration);
  out += ",\"area\":{\"id\":" + std::to_string(r.area) + ",\"name\":" +
         jsonString(areaNameOf(data, r.area)) + "}";
  // An unknown department gets an empty name beside its id, while an unknown area gets its number
  // as the name.
  const Department* d = data.departments.findById(r.department);
  out += ",\"department\":{\"id\":" + std::to_string(r.department) + ",\"name\":" +
         jsonString(d ? ansiToUtf8(d->name) : "") + "}";
  return out + ",\"text\":" + jsonString(ansiToUtf8(r.textString())) + "}";
}

// Gives a JSON array, "[]" for no lines. The appointment is null for a removal whose record has
// date 0, as there is no record to show then; the UID is what identifies such a line.
std::string jsonLines(const MasterData& data, const std::vector<SyncLine>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SyncLine& l = lines[i];
    // The std::string around the literal is needed: without it two char pointers would be added,
    // which does not compile. The comma goes in front of each element but the first, so none is
    // left at the end.
    out += (i ? "," : "") + std::string("{\"action\":") + jsonString(syncActionText(l.action)) +
           ",\"uid\":" + jsonString(l.uid) + ",\"appointment\":" +
           (l.action == SyncAction::removed && l.record.date == 0 ? "null" : jsonRecord(data, l.record)) +
           "}";
  }
  return out + "]";
}

std::string jsonTexts(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + jsonString(texts[i]);
  return out + "]";
}

// Builds the whole report as one object on one line and writes it in a single call. The keys are
// present in every report, with empty arrays or null where there is nothing, so a script can read
// them without testing for them first.
void printJson(const MasterData& data, const SyncReport& r, bool dryRun) {
  std::string out = "{\"dryRun\":" + std::string(dryRun ? "true" : "false");
  out += ",\"completed\":" + std::string(r.completed ? "true" : "false");
  out += ",\"created\":" + jsonTexts(r.created);
  out += ",\"sent\":" + jsonLines(data, r.sent);
  out += ",\"fetched\":" + std::to_string(r.fetched);
  out += ",\"applied\":" + jsonLines(data, r.applied);
  out += ",\"conflicts\":[";
  for (std::size_t i = 0; i < r.conflicts.size(); ++i) {
    // `local` and `server` may be read only when hasLocal or hasServer says that they are filled;
    // the missing side becomes null.
    const ConflictReport& c = r.conflicts[i];
    out += (i ? "," : "") + std::string("{\"kind\":") + jsonString(conflictKindName(c.kind)) +
           ",\"uid\":" + jsonString(c.uid) + ",\"href\":" + jsonString(c.href) +
           ",\"local\":" + (c.hasLocal ? jsonRecord(data, c.local) : "null") +
           ",\"server\":" + (c.hasServer ? jsonRecord(data, c.server) : "null") + "}";
  }
  out += "],\"refusals\":" + jsonTexts(r.refusals);
  out += ",\"errors\":" + jsonTexts(r.errors) + "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The readable form of the same report. Refusals and errors go through printError at the end
// instead of printf, and the dry-run prefix marks the lines that would otherwise claim something
// was done.
void printText(const MasterData& data, const SyncReport& r, bool dryRun) {
  const char* prefix = dryRun ? "(Probelauf) " : "";
  for (const std::string& c : r.created) std::printf("%sSammlung angelegt: %s\n", prefix, c.c_str());
  std::printf("%sGesendet: %zu\n", prefix, r.sent.size());
  // A line whose record has date 0 has no appointment to describe, so its UID is printed instead.
  for (const SyncLine& l : r.sent)
    std::printf("  %s  %s\n", syncActionText(l.action),
                l.record.date ? lineOf(data, l.record).c_str() : l.uid.c_str());
  std::printf("%sAbgerufen: %d\n", prefix, r.fetched);
  std::printf("%s\xC3\x9C" "bernommen: %zu\n", prefix, r.applied.size());
  for (const SyncLine& l : r.applied)
    std::printf("  %s  %s\n", syncActionText(l.action), lineOf(data, l.record).c_str());
  std::printf("Konflikte: %zu\n", r.conflicts.size());
  for (const ConflictReport& c : r.conflicts) {
    std::printf("  %s (%s)\n", c.uid.c_str(), kindText(c.kind));
    // A missing local side means different things: in a clash the server's event has not been
    // taken yet, otherwise the appointment was deleted here. The c_str() of the temporary string
    // stays valid until the printf call has returned.
    std::printf("    hier:   %s\n", c.hasLocal ? lineOf(data, c.local).c_str()
                                        : (c.kind == ConflictKind::clash ? "(noch nicht hier)" : "(gel\xC3\xB6scht)"));
    // Only deletedThere proves that the event is gone from the server; with another kind a missing
    // server side is reported as unknown.
    std::printf("    Server: %s\n", c.hasServer ? lineOf(data, c.server).c_str()
                                                : (c.kind == ConflictKind::deletedThere ? "(gel\xC3\xB6scht)" : "(unbekannt)"));
  }
  if (!r.conflicts.empty())
    std::printf("Aufl\xC3\xB6sen mit --keep-mine UID (meine behalten) oder --take-server UID "
                "(Server \xC3\xBC" "bernehmen).\n");
  for (const std::string& t : r.refusals) printError("Nicht \xC3\xBC" "bernommen: " + t);
  for (const std::string& t : r.errors) printError(t);
}

}  // namespace

// Checks the arguments, the address, the password source and the resolutions before it opens the
// store, so that a wrong command line ends with kExitUsage without touching the store. Then it
// runs the engine once, closes the store and prints the report.
int syncCommand(CliContext& context, const CliArgs& args) {
  if (!args.positional.empty()) {
    printError(std::string("Aufruf: lumo ") + kSyncUsage);
    return kExitUsage;
  }
  SyncSettings settings;
  readSyncSettings(settingsFilePath(context.dataDir), &settings);
  // The values of the settings file serve as defaults, so an option on the command line wins over
  // the file, each of the two on its own.
  const std::string url = args.option("url", settings.serverUrl);
  const std::string user = args.option("user", settings.user);
  if (url.empty()) {
    printError("Keine Serveradresse: --url angeben oder in LumoRask.INI unter "
               "[Synchronisation] Server= eintragen.");
    return kExitUsage;
  }
  std::string why;
  if (!checkServerUrl(url, nullptr, &why)) {
    printError(why);
    return kExitUsage;
  }
  std::string password;
  // A given password file is binding: when it cannot be read the command ends and does not fall
  // back on the environment variable. With neither source the password stays empty and the run
  // goes on.
  if (args.has("password-file")) {
    if (!readPasswordFile(args.option("password-file"), &password, &why)) {
      printError(why);
      return kExitUsage;
    }
  } else if (const char* env = std::getenv("LUMO_SYNC_PASSWORD")) {
    password = env;
  }

  SyncConfig config;
  config.serverUrl = url;
  config.collectionOf = settings.collectionOf;
  config.dryRun = args.flag("dry-run");
  // The UIDs to keep are entered first, so that the next loop can find one that is also named for
  // the server and end the command instead of letting the later option win.
  for (const std::string& uid : splitList(args.option("keep-mine")))
    config.resolutions[uid] = Resolution::keepMine;
  for (const std::string& uid : splitList(args.option("take-server"))) {
    if (config.resolutions.count(uid)) {
      printError("Beides f\xC3\xBCr " + uid + ": --keep-mine und --take-server.");
      return kExitUsage;
    }
    config.resolutions[uid] = Resolution::takeServer;
  }

  // The dry run takes the store through cliReadStore, the real run through cliStore. Both may give
  // null, and cliStoreFailure then supplies the exit code.
  AppointmentStore* store = config.dryRun ? cliReadStore(context) : cliStore(context);
  if (!store) return cliStoreFailure();
  MasterData& data = cliMasterData(context);
  IcalEventCodec codec(data, &cliScheduleCalendar(context));
  CurlOptions options;
  options.user = user;
  options.password = password;
  std::fill(password.begin(), password.end(), '\0');
  CurlTransport transport(options);
  SyncEngine engine(*store, data, codec, transport);
  SyncReport report;
  engine.run(config, &report);
  // The store is closed before anything is printed, as the printing needs only the master data and
  // the report.
  cliCloseStore();
  if (context.json) printJson(data, report, config.dryRun);
  else printText(data, report, config.dryRun);
  // One open conflict or one refusal is enough for kExitRefused, even when the run was completed.
  // A dry run is judged by the same test.
  const bool clean = report.completed && report.conflicts.empty() && report.refusals.empty();
  return clean ? kExitOk : kExitRefused;
}
