// lumo_sync_bench: the sync against a Radicale and a Xandikos started on
// 127.0.0.1, each with its storage in a temporary folder (Radicale without
// fsync, as the figures in the README were taken).
//
//   FirstSync/S/10000  the first sync of a store of 10,000 appointments
//                      (every one a PUT, the collections made)
//   OneChange/S/N      a sync that sends one changed appointment of a
//                      store of N that is in step with the server
//                      (then, as counters "idle_...", syncs with nothing
//                      to do on either side, and as "process_...", both as
//                      `lumo sync` processes)
//
// S is 0 for Radicale, 1 for Xandikos. Each case reports its wall time and
// as counters LumoRask's own CPU (this process, user and system) and the
// server's (its process, from /proc), in milliseconds per sync.
//
// The stores are built in process (the demo's master data, then dated
// appointments spread over the six areas). For Radicale the server side of
// OneChange gets the same appointments written straight into its
// storage (Radicale: its folders; Xandikos: one git commit per collection)
// and is brought in step by a first sync (adopting every resource by its
// UID) before the timing starts.
// Needs `radicale`, `xandikos` and `git` on the PATH.
//
// With LUMO_BENCH_HOLD set, OneChange stops before its `lumo sync`
// processes and prints the store's folder, the URL and the user; the
// server stays up for runs by hand (perf, strace) until a file HOLD_DONE
// is made in that folder.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

// CPU seconds (user and system) of a process, from /proc/PID/stat.
double processCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ownCpu() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

enum Kind { kRadicale = 0, kXandikos = 1 };
const char* const kServerNames[] = {"Radicale", "Xandikos"};

class DavServer {
 public:
  explicit DavServer(Kind kind) : kind_(kind) {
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
    if (kind == kRadicale)
      std::ofstream(dir_ + "conf") << "[server]\nhosts = 127.0.0.1:" << port_
                                   << "\nmax_content_length = 1000000000\n"
                                   << "[auth]\ntype = none\n[rights]\ntype = owner_only\n"
                                   << "[storage]\nfilesystem_folder = " << dir_ << "data\n"
                                   << "[web]\ntype = none\n[logging]\nlevel = warning\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!std::freopen((dir_ + "log").c_str(), "w", stderr)) ::_exit(126);
      if (kind == kRadicale) {
        // Without fsync: an option its configuration file may not set.
        const std::string script =
            "import sys\nfrom radicale import config, server\n"
            "c = config.load([(sys.argv[1], False)])\n"
            "c.update({'storage': {'_filesystem_fsync': 'False'}}, 'bench', privileged=True)\n"
            "server.serve(c)\n";
        ::execlp("python3", "python3", "-c", script.c_str(), (dir_ + "conf").c_str(), nullptr);
      } else {
        const std::string port = std::to_string(port_);
        const std::string data = dir_ + "data";
        ::execlp("xandikos", "xandikos", "--defaults", "-d", data.c_str(), "-l", "127.0.0.1",
                 "-p", port.c_str(), nullptr);
      }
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
    std::fprintf(stderr, "%s did not start\n", kServerNames[kind]);
    std::exit(1);
  }
  ~DavServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The calendar home of a new account: Radicale gives every user one at
  // /USER/, Xandikos has one user with a folder per account in its home.
  std::string home(const std::string& user) const {
    if (kind_ == kRadicale) return root() + user + "/";
    const std::string url = root() + "user/calendars/" + user + "/";
    CurlTransport http(CurlOptions{});
    HttpRequest request;
    request.method = "MKCOL";
    request.url = url;
    http.perform(request);
    return url;
  }
  // Radicale's file-system storage: one folder per collection under the
  // user's, each with its properties and one .ics file per item.
  std::string storage() const { return dir_ + "data/collection-root/"; }
  // Xandikos's: one git repository with a working tree per collection,
  // beneath the folders of its URLs.
  std::string xandikosFolder(const std::string& user) const {
    return dir_ + "data/user/calendars/" + user + "/";
  }
  double cpu() const { return processCpu(pid_); }
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// Each started at its first use only.
DavServer& server(Kind kind) {
  if (kind == kRadicale) {
    static DavServer radicale(kRadicale);
    return radicale;
  }
  static DavServer xandikos(kXandikos);
  return xandikos;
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

  Kind kind;
  std::string user;
  bool closed = false;
  Session(const std::string& directory, Kind serverKind, const std::string& account)
      : dir(directory), kind(serverKind), user(account) {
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
    url = server(kind).home(user);
  }
  ~Session() { close(); }
  // The store given up, so that `lumo` may open it.
  void close() {
    if (closed) return;
    store->closeStore(false);
    store.reset();  // and its lock
    closed = true;
  }

  // `lumo ARGUMENTS` as a process of its own (with the lumo-exchange it
  // hands a sync to); its CPU (user and system), in seconds.
  double lumoProcess(const std::vector<std::string>& arguments) const {
    rusage before{}, after{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    // Spawned, not forked: a fork would copy this process's page tables
    // (large after the big cases) and bill the copy to the child.
    std::vector<std::string> args = {LUMO_CLI, "--dir", dir};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "LUMO_SYNC_PASSWORD=", 19) != 0) env.emplace_back(*e);
    env.emplace_back("LUMO_SYNC_PASSWORD=bench");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      std::fprintf(stderr, "lumo %s: not started\n", arguments[0].c_str());
      return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "lumo %s: exit %d\n", arguments[0].c_str(),
                   WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ::getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const rusage& u) {
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return seconds(after) - seconds(before);
  }
  double lumoSync() const { return lumoProcess({"sync", "--url", url, "--user", user}); }

  // LumoRask's CPU and the server's during the last sync, in seconds.
  double ownSeconds = 0, serverSeconds = 0;

  SyncReport sync() {
    SyncEngine engine(*store, data, *codec, *http);
    SyncConfig config;
    config.serverUrl = url;
    SyncReport report;
    const double own = ownCpu(), theirs = server(kind).cpu();
    engine.run(config, &report);
    ownSeconds = ownCpu() - own;
    serverSeconds = server(kind).cpu() - theirs;
    if (!report.errors.empty()) std::fprintf(stderr, "sync: %s\n", report.errors[0].c_str());
    return report;
  }

  // Everything in the store written into the server's own storage, one
  // collection per area and one file per appointment, as another client
  // holding the same calendar would have left it: uploading 100,000 events
  // takes Radicale about 80 ms each, and Xandikos (a git commit each) more.
  // Radicale's collections are folders with their properties; Xandikos
  // makes each collection (MKCALENDAR) and gets its files in one commit.
  void writeStorage(const std::string& user) {
    std::map<std::int16_t, std::string> folders;
    for (const Area& area : data.areas.records()) {
      const std::string leaf = "lumorask-bereich-" + std::to_string(area.id) + "/";
      std::string folder;
      if (kind == kRadicale) {
        folder = server(kind).storage() + user + "/" + leaf;
        std::filesystem::create_directories(folder);
        std::string name;
        for (char c : ansiToUtf8(area.name)) {
          if (c == '"' || c == '\\') name += '\\';
          name += c;
        }
        std::ofstream(folder + ".Radicale.props")
            << "{\"tag\": \"VCALENDAR\", \"D:displayname\": \"" << name << "\"}";
      } else {
        HttpRequest request;
        request.method = "MKCALENDAR";
        request.url = url + leaf;
        request.headers.push_back({"Content-Type", "application/xml; charset=utf-8"});
        request.body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
            "<D:set><D:prop><D:displayname>Bereich</D:displayname></D:prop></D:set>"
            "</C:mkcalendar>";
        if (http->perform(request).status / 100 != 2) std::abort();
        folder = server(kind).xandikosFolder(user) + leaf;
      }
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
    if (kind == kXandikos) {
      for (const auto& [area, folder] : folders) {
        const std::string git = "git -C " + folder + " -c user.name=bench -c user.email=bench@localhost ";
        if (std::system((git + "add -A >/dev/null && " + git + "commit -q -m load >/dev/null").c_str()) != 0)
          std::abort();
      }
    }
  }
};

int accounts = 0;

void report(benchmark::State& state, double own, double theirs, int syncs, std::size_t sent) {
  state.counters["lumo_cpu_ms"] = 1000 * own / syncs;
  state.counters["server_cpu_ms"] = 1000 * theirs / syncs;
  state.counters["sent"] = static_cast<double>(sent);
  state.SetLabel(kServerNames[state.range(0)]);
}

void FirstSync(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  double own = 0, theirs = 0;
  std::size_t sent = 0;
  int syncs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = buildStore(count);
    Session session(dir, kind, "b" + std::to_string(++accounts));
    state.ResumeTiming();
    const SyncReport r = session.sync();
    state.PauseTiming();
    own += session.ownSeconds;
    theirs += session.serverSeconds;
    sent = r.sent.size();
    ++syncs;
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  report(state, own, theirs, syncs, sent);
}

// A store of N in step with the server, for the timed syncs.
std::unique_ptr<Session> inStep(Kind kind, int count, std::string* dir, benchmark::State& state) {
  *dir = buildStore(count);
  const std::string user = "c" + std::to_string(++accounts);
  auto session = std::make_unique<Session>(*dir, kind, user);
  session->writeStorage(user);
  const auto start = std::chrono::steady_clock::now();
  const SyncReport first = session->sync();
  std::fprintf(stderr, "%s/%d: first sync %s: %.1f s, %zu applied, %zu sent, %zu conflicts\n",
               kServerNames[kind], count,
               "adopting the server's resources",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               first.applied.size(), first.sent.size(), first.conflicts.size());
  if (!first.errors.empty()) state.SkipWithError("first sync failed");
  session->sync();  // takes the tokens after its own sends
  return session;
}

void OneChange(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  std::string dir;
  auto session = inStep(kind, count, &dir, state);
  int round = 0;
  double own = 0, theirs = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Appointment a;
    a.recordNumber = 1 + (round * 7919) % count;
    session->store->readAppointment(&a);
    a.record.setText(utf8ToAnsi("Ge\xC3\xA4ndert " + std::to_string(++round)));
    session->store->storeAppointment(a);
    state.ResumeTiming();
    const SyncReport r = session->sync();
    state.PauseTiming();
    own += session->ownSeconds;
    theirs += session->serverSeconds;
    sent = r.sent.size();
    state.ResumeTiming();
  }
  report(state, own, theirs, round, sent);
  // Then syncs with nothing to do on either side, on the same set-up.
  double idleWall = 0, idleOwn = 0, idleTheirs = 0;
  session->sync();
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    session->sync();
    idleWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    idleOwn += session->ownSeconds;
    idleTheirs += session->serverSeconds;
  }
  state.counters["idle_ms"] = 1000 * idleWall / 3;
  state.counters["idle_lumo_cpu_ms"] = 1000 * idleOwn / 3;
  state.counters["idle_server_cpu_ms"] = 1000 * idleTheirs / 3;
  // The same as `lumo sync` runs them: lumo and lumo-exchange, processes of
  // their own that read the store's files anew (one change made by `lumo
  // edit` before each, not counted; then idle syncs).
  session->close();
  if (std::getenv("LUMO_BENCH_HOLD")) {
    std::fprintf(stderr, "HOLD dir=%s url=%s user=%s\n", dir.c_str(), session->url.c_str(),
                 session->user.c_str());
    while (!std::filesystem::exists(dir + "/HOLD_DONE")) ::sleep(1);
  }
  double changeProcess = 0, idleProcess = 0;
  for (int i = 0; i < 3; ++i) {
    session->lumoProcess({"edit", std::to_string(1 + (++round * 7919) % count), "--text",
                          "Neu" + std::to_string(round)});
    changeProcess += session->lumoSync();
  }
  session->lumoSync();
  for (int i = 0; i < 3; ++i) idleProcess += session->lumoSync();
  state.counters["process_lumo_cpu_ms"] = 1000 * changeProcess / 3;
  state.counters["process_idle_lumo_cpu_ms"] = 1000 * idleProcess / 3;
  session.reset();
  std::filesystem::remove_all(dir);
}

BENCHMARK(FirstSync)
    ->ArgsProduct({{kRadicale, kXandikos}, {500, 10000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(OneChange)
    ->Args({kRadicale, 2000})
    ->Args({kRadicale, 20000})
    ->Args({kRadicale, 100000})
    ->Args({kXandikos, 2000})
    ->Args({kXandikos, 20000})
    ->Args({kXandikos, 100000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
