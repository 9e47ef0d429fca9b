/*
 * Runs syncs against a real CalDAV server and checks the result from both ends, reading the store
 * directly and the server's collections over HTTP. The store directory, the account and the HTTP
 * connection are shared by the helpers and are set up by startOver. startSmall builds on the files
 * that startOver leaves and replaces the account and connection with new ones. The usual path is a
 * synced state, then changes on both sides, then a sync that may be disturbed, then expectSettled.
 * A sync runs either through the command line, or in this process where file writes and server
 * answers can be spoilt.
 */
#include "sync/servers/sync_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "settings/settings_file.h"
#include "sync/ical_event_codec.h"
#include "common/codepage.h"
#include "common/storable_text.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "sync/caldav_client.h"
#include "sync/sync_url.h"

namespace {

// Finds a name only at the start of a line, so a mention inside another text is passed over. The
// value begins after the colon, which skips parameters: "SUMMARY;LANGUAGE=de:Serie" gives "Serie".
// Without a match the result is empty.
std::string icsValue(const std::string& ics, const std::string& name) {
  std::size_t at = 0;
  while ((at = ics.find(name, at)) != std::string::npos) {
    if (at == 0 || ics[at - 1] == '\n') {
      const std::size_t colon = ics.find(':', at);
      const std::size_t end = ics.find_first_of("\r\n", colon);
      if (colon != std::string::npos) return ics.substr(colon + 1, end - colon - 1);
    }
    ++at;
  }
  return "";
}

std::string icsDate(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
  return buffer;
}

}  // namespace

// A fatal failure here keeps the test body from running, so an unreachable server shows up as one
// clear message.
void SyncFixture::SetUp() {
  std::string why;
  ASSERT_TRUE(serverRunning(GetParam(), &why)) << why;
  startOver();
}

// The order matters: the directory is emptied first, and the calendar definition is in place
// before the demo data is made. The password goes into the environment, so it appears in no
// command line. A failed assertion leaves only this method, hence callers that go on afterwards
// wrap it in ASSERT_NO_FATAL_FAILURE.
void SyncFixture::startOver() {
  std::filesystem::remove_all(dir_.path());
  std::filesystem::create_directories(dir_.path());
  account_ = freshHome(GetParam());
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3",
                             dir_.path() + "G_KAL.GK3");
  ::setenv("LUMO_SYNC_PASSWORD", kTestPassword, 1);
  const LumoRun demo = lumo("demo");
  ASSERT_EQ(demo.exitCode, 0) << demo.all();
  CurlOptions options;
  options.user = account_.user;
  options.password = kTestPassword;
  http_ = std::make_unique<CurlTransport>(options);
}

// The exit code is left to the caller, but the output must be readable JSON even when the sync
// fails.
SyncResult SyncFixture::sync(const std::string& extra) {
  SyncResult result;
  std::string args = "sync --url '" + account_.url + "' --json";
  if (!account_.user.empty()) args += " --user '" + account_.user + "'";
  result.run = lumo(args + " " + extra);
  std::string error;
  EXPECT_TRUE(readJson(result.run.out, &result.json, &error)) << error << "\n" << result.run.all();
  return result;
}

// Keyed by UID. An appointment without one gets "#" and its record number, such as "#12", so it
// stays in the map and expectSameOnBothSides can report it.
std::map<std::string, LocalEntry> SyncFixture::local() {
  std::map<std::string, LocalEntry> out;
  std::unique_ptr<AppointmentStore> store = AppointmentStore::open(dir_.path());
  EXPECT_TRUE(store) << "store did not open";
  if (!store) return out;
  AppointmentUids& uids = store->uids();
  EXPECT_TRUE(uids.load()) << uids.problem();
  store->forEachRecord([&](const Appointment& a) {
    LocalEntry e;
    e.recordNumber = a.recordNumber;
    e.uid = uids.existingUid(a);
    e.record = a.record;
    out[e.uid.empty() ? "#" + std::to_string(a.recordNumber) : e.uid] = e;
    return true;
  });
  store->closeStore(false);
  return out;
}

// The ending slash lets callers append a file name directly; the account's URL must end in a slash
// for the same reason.
std::string SyncFixture::collection(std::int16_t area) const {
  return account_.url + "lumorask-bereich-" + std::to_string(area) + "/";
}

// Works in two steps: the listing gives the hrefs, then the fetch brings their contents. The empty
// token stands for no earlier state, so the listing covers the whole collection.
std::map<std::string, RemoteEntry> SyncFixture::remote(std::int16_t area) {
  std::map<std::string, RemoteEntry> out;
  CalDavClient client(*http_);
  DavChanges listing;
  DavResult r = client.changesSince(collection(area), "", &listing);
  EXPECT_TRUE(r.ok) << r.message;
  std::vector<std::string> hrefs;
  for (const DavMember& m : listing.changed) hrefs.push_back(m.href);
  std::vector<DavResource> resources;
  r = client.fetch(collection(area), hrefs, &resources);
  EXPECT_TRUE(r.ok) << r.message;
  for (const DavResource& res : resources) {
    // A resource can vanish between the listing and the fetch; it has no data to compare.
    if (res.missing) continue;
    RemoteEntry e;
    e.href = res.href;
    e.etag = res.etag;
    e.ics = res.data;
    e.uid = icsValue(res.data, "UID");
    e.summary = icsValue(res.data, "SUMMARY");
    EXPECT_FALSE(out.count(e.uid)) << "UID twice on the server: " << e.uid;
    out[e.uid] = e;
  }
  return out;
}

// With an ETag in ifMatch the server refuses the write if the resource has changed since; without
// one the PUT is unconditional.
HttpResponse SyncFixture::put(const std::string& href, const std::string& ics,
                              const std::string& ifMatch) {
  HttpRequest request;
  request.method = "PUT";
  request.url = href;
  request.headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
  if (!ifMatch.empty()) request.headers.emplace_back("If-Match", ifMatch);
  request.body = ics;
  return http_->perform(request);
}

HttpResponse SyncFixture::remove(const std::string& href, const std::string& ifMatch) {
  HttpRequest request;
  request.method = "DELETE";
  request.url = href;
  if (!ifMatch.empty()) request.headers.emplace_back("If-Match", ifMatch);
  return http_->perform(request);
}

// The start is given in minutes since midnight: 700 becomes T114000. It carries neither a zone nor
// a Z, so it is a floating local time. Lines in extra must each end in CRLF, because END:VEVENT
// follows directly.
std::string SyncFixture::foreignEvent(const std::string& uid, std::int32_t day,
                                      int startMinutes, int durationMinutes,
                                      const std::string& summary, const std::string& extra) {
  char time[16];
  std::snprintf(time, sizeof time, "T%02d%02d00", startMinutes / 60, startMinutes % 60);
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\n"
         "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n"
         "DTSTART:" + icsDate(day) + time + "\r\nDURATION:PT" + std::to_string(durationMinutes) +
         "M\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void SyncFixture::expectSameOnBothSides() {
  const std::map<std::string, LocalEntry> here = local();
  std::map<std::int16_t, std::map<std::string, const LocalEntry*>> byArea;
  std::set<std::string> seen;
  for (const auto& [uid, e] : here) {
    EXPECT_NE(uid[0], '#') << "appointment without UID after a sync: "
                           << ansiToUtf8(e.record.textString());
    byArea[e.record.area][uid] = &e;
    // The key leaves out the UID on purpose: a doubled appointment would have a UID of its own and
    // slip past a check by UID. Weekly copies differ in their date and do not collide.
    const std::string key = std::to_string(e.record.area) + "/" + std::to_string(e.record.date) +
                            "/" + std::to_string(e.record.startTime) + "/" + e.record.textString();
    EXPECT_TRUE(seen.insert(key).second) << "twice in the store: " << ansiToUtf8(e.record.textString());
  }
  // Areas without appointments are compared too, so leftovers on the server are noticed.
  for (std::int16_t area = 1; area <= 6; ++area) {
    const std::map<std::string, RemoteEntry> there = remote(area);
    // The dated copies of a server series carry "UID#occurrence".
    std::set<std::string> hereUids, thereUids;
    for (const auto& [uid, e] : byArea[area]) hereUids.insert(uid.substr(0, uid.find('#')));
    for (const auto& [uid, e] : there) thereUids.insert(uid);
    std::string onlyHere, onlyThere;
    for (const std::string& uid : hereUids)
      if (!thereUids.count(uid)) onlyHere += " " + uid;
    for (const std::string& uid : thereUids)
      if (!hereUids.count(uid)) onlyThere += " " + uid;
    EXPECT_TRUE(onlyHere.empty() && onlyThere.empty())
        << "area " << area << ": only here:" << onlyHere << "; only on the server:" << onlyThere;
    for (const auto& [uid, e] : there) {
      // Looked up by the full UID, so the dated copies of a series are not found here and their
      // texts are not compared.
      auto it = byArea[area].find(uid);
      if (it == byArea[area].end()) continue;
      // The store holds what its character set can: stand-ins for the rest.
      const std::string here = ansiToUtf8(it->second->record.textString());
      const bool same = e.summary == here ||
                        ansiToUtf8(storableText(e.summary, CharacterSet::ascii)) == here ||
                        ansiToUtf8(storableText(e.summary, CharacterSet::ansi)) == here;
      EXPECT_TRUE(same) << uid << ": " << e.summary << " / " << here;
    }
  }
}

namespace {

// Day, month and year without leading zeros, as in 5.3.2025, where icsDate writes 20250305.
std::string dateArg(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
}

}  // namespace

// Keeps the two lists and the calendar definition, and drops all other files, including any sync
// state. Four appointments follow in areas 1 to 4, on days 300 to 303 from today. The closing sync
// gives both sides a common state, so that later differences count as changes.
void SyncFixture::startSmall() {
  TempDir base;
  for (const char* name : {"LUMO.ABT", "LUMO.BER", "G_KAL.GK3"})
    std::filesystem::copy_file(dir_.path() + name, base.path() + name);
  std::filesystem::remove_all(dir_.path());
  std::filesystem::create_directories(dir_.path());
  for (const auto& entry : std::filesystem::directory_iterator(base.path()))
    std::filesystem::copy(entry.path(), dir_.path() + entry.path().filename().string());
  const std::int32_t day = Calendar::todayDayNumber() + 300;
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(lumo("add --date " + dateArg(day + i) + " --time 9:00 --area " + std::to_string(1 + i) +
                   " --text Termin" + std::to_string(i)).exitCode, 0);
  account_ = freshHome(GetParam());
  CurlOptions options;
  options.user = account_.user;
  options.password = kTestPassword;
  http_ = std::make_unique<CurlTransport>(options);
  const SyncResult first = sync();
  ASSERT_EQ(first.run.exitCode, 0) << first.run.all();
}

// Covers an edit, a deletion and an addition on each side where the areas allow it: here area 3 is
// edited, area 4 loses one and area 2 gains one; the server gains an event in area 1 and a series
// in area 6, and loses one from area 2. Needs a synced appointment in area 2.
void SyncFixture::changeBothSides(std::int32_t day) {
  std::map<std::string, LocalEntry> here = local();
  int edited = 0, deleted = 0;
  for (const auto& [uid, e] : here) {
    if (e.record.area == 3 && edited < 1) {
      ASSERT_EQ(lumo("edit " + std::to_string(e.recordNumber) + " --text Umbenannt").exitCode, 0);
      ++edited;
    } else if (e.record.area == 4 && deleted < 1) {
      ASSERT_EQ(lumo("delete " + std::to_string(e.recordNumber)).exitCode, 0);
      ++deleted;
    }
  }
  ASSERT_EQ(lumo("add --date " + dateArg(day) + " --time 8:00 --area 2 --text Hinzu").exitCode, 0);
  // Status 201 means newly created, so these file names must not exist yet: a second call needs a
  // fresh account.
  ASSERT_EQ(put(collection(1) + "a.ics", foreignEvent("a@example.org", day, 600, 30, "Fremd A")).status, 201);
  ASSERT_EQ(put(collection(6) + "serie.ics",
                foreignEvent("serie@example.org", day, 700, 30, "Serie",
                             "RRULE:FREQ=WEEKLY;COUNT=4\r\n")).status, 201);
  // The appointment just added to area 2 is not on the server yet, so the one removed comes from
  // an earlier sync.
  std::map<std::string, RemoteEntry> two = remote(2);
  ASSERT_FALSE(two.empty());
  ASSERT_EQ(remove(two.begin()->second.href).status / 100, 2);
}

// The second sync catches what the comparison cannot: sides that are equal while the sync still
// believes something is left to send or apply.
void SyncFixture::expectSettled() {
  SyncResult done = sync();
  EXPECT_EQ(done.run.exitCode, 0) << done.run.all();
  expectSameOnBothSides();
  SyncResult idle = sync();
  EXPECT_EQ(idle.run.exitCode, 0) << idle.run.all();
  EXPECT_EQ(idle.json["sent"].size(), 0u) << idle.run.out;
  EXPECT_EQ(idle.json["applied"].size(), 0u) << idle.run.out;
}

// The objects are declared so that each outlives its users: the store is destroyed before the
// settings, calendar and file system it works with. If the calendar or store cannot be opened, the
// report comes back empty and writes is left untouched.
SyncReport SyncFixture::syncInProcess(const std::function<void(ScriptedTransport&)>& spoil,
                                      int stopWritesAfter, int* writes) {
  SyncReport report;
  const std::string dir = dir_.path();
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  ScopedFileSystem scope(faults);
  MasterData data;
  EXPECT_TRUE(loadLists(dir, &data));
  ScopedMasterData scopedData(data);
  Settings settings;
  readSettings(settingsFilePath(dir), &settings);
  std::unique_ptr<Calendar> calendar = loadCalendar(dir + "G_KAL.GK3");
  EXPECT_TRUE(calendar);
  std::unique_ptr<AppointmentStore> store = AppointmentStore::open(dir);
  EXPECT_TRUE(store);
  if (!calendar || !store) return report;
  store->setSchedule(calendar.get(), &settings.workingHours);
  // Writes made while opening do not count towards the cut. If opening took 2, a stopWritesAfter
  // of 5 sets the limit at 7; 0 cuts from the first write of the run, and a negative value sets no
  // limit.
  const int before = faults.writesDone();
  if (stopWritesAfter >= 0) faults.stopWritesAfter(before + stopWritesAfter);
  IcalEventCodec codec(data, calendar.get());
  CurlOptions options;
  options.user = account_.user;
  options.password = kTestPassword;
  options.retries = 0;
  CurlTransport http(options);
  const std::function<HttpResponse(const HttpRequest&)> real = [&](const HttpRequest& r) {
    return http.perform(r);
  };
  // A request passes from the engine through the scripted faults, then through serverFilter_ if
  // one is set, and then to the real server. The filter gets the real transport as well, so it can
  // forward a request or answer by itself.
  ScriptedTransport scripted([&](const HttpRequest& r) {
    return serverFilter_ ? serverFilter_(r, real) : real(r);
  });
  if (spoil) spoil(scripted);
  SyncEngine engine(*store, data, codec, scripted);
  SyncConfig config;
  config.serverUrl = account_.url;
  config.foldStateAfter = foldStateAfter_;
  engine.run(config, &report);
  // Read before the store is closed, so the count covers the engine's run alone.
  if (writes) *writes = faults.writesDone() - before;
  store->closeStore(false);
  return report;
}
