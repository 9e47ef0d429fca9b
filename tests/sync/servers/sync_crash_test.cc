// A sync cut off at any moment loses and doubles nothing: `lumo sync`
// killed with SIGKILL at seeded random moments, and a sync whose writes
// stop at each point of a sweep (as at a power failure); each time one
// more sync makes both sides equal, and the one after it has nothing to do.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "sync/ical_event_codec.h"
#include "sync/servers/sync_fixture.h"
#include "sync/sync_engine.h"

namespace {

std::string dateArg(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
}

class SyncCrash : public SyncFixture {
 protected:
  // `lumo sync` as a child, killed after `delay`; true when it was still
  // running then.
  bool killedSync(std::chrono::milliseconds delay) {
    const std::string cli = LUMO_CLI;
    std::vector<std::string> args = {cli, "--dir", dir_.path(), "sync", "--url", account_.url};
    if (!account_.user.empty()) {
      args.push_back("--user");
      args.push_back(account_.user);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    std::this_thread::sleep_for(delay);
    int status = 0;
    const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return running;
  }

  // Changes on both sides after a complete sync: three local and three
  // remote ones, one of them a remote series.
  void changeBothSides(std::int32_t day) {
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
    ASSERT_EQ(put(collection(1) + "a.ics", foreignEvent("a@example.org", day, 600, 30, "Fremd A")).status, 201);
    ASSERT_EQ(put(collection(6) + "serie.ics",
                  foreignEvent("serie@example.org", day, 700, 30, "Serie",
                               "RRULE:FREQ=WEEKLY;COUNT=4\r\n")).status, 201);
    std::map<std::string, RemoteEntry> two = remote(2);
    ASSERT_FALSE(two.empty());
    ASSERT_EQ(remove(two.begin()->second.href).status / 100, 2);
  }

  void expectSettled() {
    SyncResult done = sync();
    EXPECT_EQ(done.run.exitCode, 0) << done.run.all();
    expectSameOnBothSides();
    SyncResult idle = sync();
    EXPECT_EQ(idle.run.exitCode, 0) << idle.run.all();
    EXPECT_EQ(idle.json["sent"].size(), 0u) << idle.run.out;
    EXPECT_EQ(idle.json["applied"].size(), 0u) << idle.run.out;
  }
};

TEST_P(SyncCrash, KillNineAtRandomMoments) {
  // Seeded: a failure names its seed and can be run again.
  for (unsigned seed : {11u, 23u, 37u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A fresh demo store and account for each seed.
    if (seed != 11u) {
      ASSERT_NO_FATAL_FAILURE(startOver());
    }
    // Cut the first sync (mostly PUTs) ...
    killedSync(std::chrono::milliseconds(100 + random() % 1500));
    // ... and a sync with changes on both sides.
    ASSERT_EQ(sync().run.exitCode, 0);
    changeBothSides(Calendar::todayDayNumber() + 150 + static_cast<int>(random() % 20));
    killedSync(std::chrono::milliseconds(30 + random() % 300));
    expectSettled();
    const std::map<std::string, LocalEntry> here = local();
    int series = 0;
    for (const auto& [uid, e] : here) series += uid.rfind("serie@example.org#", 0) == 0;
    EXPECT_EQ(series, 4) << "the weekly series from the server, expanded";
  }
}

// The sync in this process, on a file system whose writes stop after the
// n-th (every write after it reports success and is lost).
void syncWithWritesStoppingAfter(const std::string& dir, const ServerAccount& account, int stopAfter,
                                 int* writes) {
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  ScopedFileSystem scope(faults);
  MasterData data;
  ASSERT_TRUE(loadLists(dir, &data));
  ScopedMasterData scopedData(data);
  Settings settings;
  readSettings(settingsFilePath(dir), &settings);
  std::unique_ptr<Calendar> calendar = loadCalendar(dir + "G_KAL.GK3");
  ASSERT_TRUE(calendar);
  std::unique_ptr<AppointmentStore> store = AppointmentStore::open(dir);
  ASSERT_TRUE(store);
  store->setSchedule(calendar.get(), &settings.workingHours);
  const int before = faults.writesDone();
  if (stopAfter >= 0) faults.stopWritesAfter(before + stopAfter);
  IcalEventCodec codec(data, calendar.get());
  CurlOptions options;
  options.user = account.user;
  options.password = kTestPassword;
  CurlTransport http(options);
  SyncEngine engine(*store, data, codec, http);
  SyncConfig config;
  config.serverUrl = account.url;
  SyncReport report;
  engine.run(config, &report);
  *writes = faults.writesDone() - before;
  store->closeStore(false);
}

TEST_P(SyncCrash, WritesStoppingAtEachPoint) {
  // A small store, so that the sweep stays short: the demo's master data
  // and four appointments.
  TempDir base;
  for (const char* name : {"LUMO.ABT", "LUMO.BER", "G_KAL.GK3"})
    std::filesystem::copy_file(dir_.path() + name, base.path() + name);
  const std::int32_t day = Calendar::todayDayNumber() + 300;
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(runLumo(base.path(), "add --date " + dateArg(day + i) + " --time 9:00 --area " +
                                       std::to_string(1 + i) + " --text Termin" + std::to_string(i))
                  .exitCode,
              0);
  int total = -1;
  std::vector<int> points;
  for (std::size_t k = 0; total < 0 || k < points.size(); ++k) {
    const int stopAfter = total < 0 ? -1 : points[k];
    SCOPED_TRACE("writes stop after " + std::to_string(stopAfter));
    // Fresh copies of the small store and a fresh account, synchronised once.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    for (const auto& entry : std::filesystem::directory_iterator(base.path()))
      std::filesystem::copy(entry.path(), dir_.path() + entry.path().filename().string());
    account_ = freshHome(GetParam());
    CurlOptions options;
    options.user = account_.user;
    options.password = kTestPassword;
    http_ = std::make_unique<CurlTransport>(options);
    ASSERT_EQ(sync().run.exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(changeBothSides(day + 10));
    int writes = 0;
    ASSERT_NO_FATAL_FAILURE(syncWithWritesStoppingAfter(dir_.path(), account_, stopAfter, &writes));
    if (total < 0) {
      // The run without a cut tells how many writes there are to sweep.
      total = writes;
      ASSERT_GT(total, 3);
      const int step = std::max(1, total / 10);
      for (int n = 0; n < total; n += step) points.push_back(n);
      k = static_cast<std::size_t>(-1);
    }
    expectSettled();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncCrash,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
