// lumo_sync_bench: the sync against a Radicale started on 127.0.0.1.
//
//   FirstSync/10000   the first sync of a store of 10,000 appointments
//                     (every one a PUT, the collections made)
//   (and smaller sizes for a quick look)
//   OneChange/100000  a sync that sends one changed appointment of a
//                     store of 100,000 that is in step with the server
//
// The stores are built in process (the demo's master data, then dated
// appointments spread over the six areas); the server for the second case
// gets the same appointments written straight into its file-system storage
// and is brought in step by a first sync (adopting every resource by its
// UID) before the timing starts. Needs `radicale` on the PATH.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/codepage.h"
#include "ical/ical_calendar.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "store/appointment_uids.h"
#include "sync/curl_transport.h"
#include "sync/ical_event_codec.h"
#include "sync/sync_engine.h"

namespace {

std::string tempDir() {
  char name[] = "/tmp/lumosyncbenchXXXXXX";
  if (!::mkdtemp(name)) std::abort();
  return std::string(name) + "/";
}

class Radicale {
 public:
  Radicale() {
    dir_ = tempDir();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    ::close(fd);
    std::ofstream(dir_ + "conf") << "[server]\nhosts = 127.0.0.1:" << port_
                                 << "\nmax_content_length = 1000000000\n"
                                 << "[auth]\ntype = none\n[rights]\ntype = owner_only\n"
                                 << "[storage]\nfilesystem_folder = " << dir_ << "data\n"
                                 << "[web]\ntype = none\n[logging]\nlevel = warning\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!std::freopen((dir_ + "log").c_str(), "w", stderr)) ::_exit(126);
      ::execlp("radicale", "radicale", "--config", (dir_ + "conf").c_str(), nullptr);
      ::_exit(127);
    }
    CurlOptions o;
    o.retries = 0;
    CurlTransport http(o);
    for (int i = 0; i < 200; ++i) {
      HttpRequest r;
      r.method = "OPTIONS";
      r.url = root();
      if (http.perform(r).ok()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "radicale did not start\n");
    std::exit(1);
  }
  ~Radicale() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Radicale's file-system storage: one folder per collection under the
  // user's, each with its properties and one .ics file per item.
  std::string storage() const { return dir_ + "data/collection-root/"; }

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

Radicale& server() {
  static Radicale instance;
  return instance;
}

// A program directory with the demo's master data and `count` appointments.
std::string buildStore(int count) {
  const std::string dir = tempDir();
  const std::string demo = std::string(LUMO_CLI) + " --dir " + dir + " demo >/dev/null 2>&1";
  if (std::system(demo.c_str()) != 0) std::abort();
  auto store = AppointmentStore::open(dir);
  int have = 0;
  store->forEachRecord([&](const Appointment&) { return ++have, true; });
  const std::int32_t first = Calendar::todayDayNumber() + 200;
  for (int i = have; i < count; ++i) {
    Appointment a = Appointment::makeNew(first + i / 30, static_cast<std::int16_t>(1 + i % 3));
    a.record.area = static_cast<std::int16_t>(1 + i % 6);
    a.record.startTime = static_cast<std::int16_t>(420 + 15 * (i % 30) / 5 * 5);
    a.record.duration = 10;
    a.record.setText(utf8ToAnsi("Termin " + std::to_string(i)));
    store->addNew(&a);
  }
  store->closeStore(false);
  return dir;
}

struct Session {
  std::string dir;
  MasterData data;
  std::unique_ptr<ScopedMasterData> scoped;
  Settings settings;
  std::unique_ptr<Calendar> calendar;
  std::unique_ptr<AppointmentStore> store;
  std::unique_ptr<IcalEventCodec> codec;
  std::unique_ptr<CurlTransport> http;
  std::string url;

  Session(const std::string& directory, const std::string& user) : dir(directory) {
    loadLists(dir, &data);
    scoped = std::make_unique<ScopedMasterData>(data);
    readSettings(settingsFilePath(dir), &settings);
    calendar = loadCalendar(dir + "G_KAL.GK3");
    store = AppointmentStore::open(dir);
    store->setSchedule(calendar.get(), &settings.workingHours);
    codec = std::make_unique<IcalEventCodec>(data, calendar.get());
    CurlOptions o;
    o.user = user;
    // Radicale takes minutes over an upload of a whole collection.
    o.totalTimeoutSeconds = 3600;
    o.stallSeconds = 1800;
    o.maxResponseBytes = 1u << 30;
    http = std::make_unique<CurlTransport>(o);
    url = server().root() + user + "/";
  }
  ~Session() { store->closeStore(false); }

  SyncReport sync() {
    SyncEngine engine(*store, data, *codec, *http);
    SyncConfig config;
    config.serverUrl = url;
    SyncReport report;
    engine.run(config, &report);
    if (!report.errors.empty()) std::fprintf(stderr, "sync: %s\n", report.errors[0].c_str());
    return report;
  }

  // Everything in the store written into Radicale's storage, one
  // collection per area and one file per appointment, as another client
  // holding the same calendar would have left it: uploading 100,000 events
  // through Radicale takes it about 80 ms each.
  void writeStorage(const std::string& user) {
    std::map<std::int16_t, std::string> folders;
    for (const Area& area : data.areas.records()) {
      const std::string folder =
          server().storage() + user + "/lumorask-bereich-" + std::to_string(area.id) + "/";
      std::filesystem::create_directories(folder);
      std::string name;
      for (char c : ansiToUtf8(area.name)) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
      }
      std::ofstream(folder + ".Radicale.props")
          << "{\"tag\": \"VCALENDAR\", \"D:displayname\": \"" << name << "\"}";
      folders[area.id] = folder;
    }
    AppointmentUids& uids = store->uids();
    uids.load();
    uids.beginBatch();
    store->forEachRecord([&](const Appointment& a) {
      auto folder = folders.find(a.record.area);
      if (folder == folders.end()) return true;
      CalendarEntry e;
      e.appointment = a;
      uids.uidFor(a, &e.extras.uid);
      if (const Area* area = data.areas.findById(a.record.area)) e.extras.areaName = ansiToUtf8(area->name);
      if (const Department* d = data.departments.findById(a.record.department))
        e.extras.departmentName = ansiToUtf8(d->name);
      std::ofstream(folder->second + e.extras.uid + ".ics", std::ios::binary) << calendarText({e});
      return true;
    });
    uids.commit();
  }
};

int accounts = 0;

void FirstSync(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = buildStore(count);
    Session session(dir, "b" + std::to_string(++accounts));
    state.ResumeTiming();
    const SyncReport report = session.sync();
    state.PauseTiming();
    state.counters["sent"] = static_cast<double>(report.sent.size());
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

void OneChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string dir = buildStore(count);
  Session session(dir, "c" + std::to_string(++accounts));
  session.writeStorage("c" + std::to_string(accounts));
  const auto start = std::chrono::steady_clock::now();
  const SyncReport first = session.sync();
  std::fprintf(stderr, "OneChange/%d: first sync adopting the server's %d resources: %.1f s, %zu applied, %zu sent, %zu conflicts\n",
               count, count,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               first.applied.size(), first.sent.size(), first.conflicts.size());
  if (!first.errors.empty()) state.SkipWithError("first sync failed");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Appointment a;
    a.recordNumber = 1 + (round * 7919) % count;
    session.store->readAppointment(&a);
    a.record.setText(utf8ToAnsi("Ge\xC3\xA4ndert " + std::to_string(++round)));
    session.store->storeAppointment(a);
    state.ResumeTiming();
    const SyncReport report = session.sync();
    state.PauseTiming();
    state.counters["sent"] = static_cast<double>(report.sent.size());
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(FirstSync)->Arg(500)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(OneChange)->Arg(2000)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
