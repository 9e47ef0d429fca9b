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

  // Writes stop at points spread over the run (`cuts` of them), each time
  // on a fresh small store with changes on both sides; the next syncs
  // settle it.
  void sweepWriteStops(int cuts) {
    int total = -1;
    std::vector<int> points;
    for (std::size_t k = 0; total < 0 || k < points.size(); ++k) {
      const int stopAfter = total < 0 ? -1 : points[k];
      SCOPED_TRACE("writes stop after " + std::to_string(stopAfter));
      ASSERT_NO_FATAL_FAILURE(startSmall());
      ASSERT_NO_FATAL_FAILURE(changeBothSides(Calendar::todayDayNumber() + 310));
      int writes = 0;
      syncInProcess(nullptr, stopAfter, &writes);
      if (total < 0) {
        // The run without a cut tells how many writes there are to sweep.
        total = writes;
        ASSERT_GT(total, 3);
        const int step = std::max(1, total / cuts);
        for (int n = 0; n < total; n += step) points.push_back(n);
        k = static_cast<std::size_t>(-1);
      }
      expectSettled();
      if (HasFailure()) return;
    }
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

TEST_P(SyncCrash, WritesStoppingAtEachPoint) {
  // A small store keeps the sweep short.
  sweepWriteStops(10);
}

TEST_P(SyncCrash, WritesStoppingAtEachPointWhileTheStateFolds) {
  // Every save folds the state into a new LUMOSYNC.IDX, so the cuts fall
  // between the index, the state file and the table of the records too.
  foldStateAfter_ = 1;
  sweepWriteStops(6);
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncCrash,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
