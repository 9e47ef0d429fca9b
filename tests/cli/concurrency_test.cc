// Writers at once in real processes: every command that reports success
// has its change in the files; one that cannot get the store waits a
// little and then exits with 4, naming the program that holds it. Readers
// work beside the desktop program's open store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs lumo commands against one directory from several processes and compares what each reported
// with what a later command reads back. Exit code 4 is an allowed outcome for a command that lost
// the race, so the first two tests count the successes and expect exactly that many lines in the
// listing. In the last test this process holds the store itself, first for writing alone and then
// shared with readers, while the commands it starts try to get in.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs `count` commands at once; `argumentsOf(i)` gives the i-th.
std::vector<LumoRun> runAtOnce(const std::string& dir, int count,
                               const std::function<std::string(int)>& argumentsOf) {
  // Sized before the threads start, so the elements never move and each thread can write its own
  // one without a lock.
  std::vector<LumoRun> runs(static_cast<std::size_t>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // The index is copied because the loop goes on changing i while the thread runs. The
    // references stay valid since all threads are joined before the function returns.
    threads.emplace_back([&, i] { runs[static_cast<std::size_t>(i)] = runLumo(dir, argumentsOf(i)); });
  }
  // The results are complete only after the joins, and destroying a thread that was not joined
  // would end the whole test program.
  for (std::thread& thread : threads) thread.join();
  return runs;
}

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The commands stop with exit code 3 when this file is missing, so it must be there before the
    // first one runs.
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir_.path(), "departments add Verwaltung").exitCode, 0);
  }
  TempDir dir_;
};

TEST_F(ConcurrencyTest, TwelveAreaAddsAtOnceAreAllInTheFile) {
  const std::vector<LumoRun> runs =
      runAtOnce(dir_.path(), 12, [](int i) { return "areas add Raum" + std::to_string(i); });
  const std::string listed = runLumo(dir_.path(), "areas list").out;
  std::set<std::string> ids;
  int succeeded = 0;
  for (int i = 0; i < 12; ++i) {
    const LumoRun& run = runs[static_cast<std::size_t>(i)];
    if (run.exitCode != 0) {
      EXPECT_EQ(run.exitCode, 4) << run.all();
      continue;
    }
    ++succeeded;
    // The tabs on both sides keep Raum1 from being found in Raum10 or Raum11.
    EXPECT_NE(listed.find("\tRaum" + std::to_string(i) + "\t"), std::string::npos) << listed;
    // The output is the new area's id. Inserting it a second time fails, which shows two processes
    // that were given the same one.
    EXPECT_TRUE(ids.insert(run.out).second) << "id given twice: " << run.out;
  }
  // Equality works in both directions: no reported area is lost, and no refused command has left
  // one behind.
  EXPECT_EQ(static_cast<int>(lines(listed).size()), succeeded);
  EXPECT_GT(succeeded, 0);
}

TEST_F(ConcurrencyTest, TwelveAddsInDifferentAreasAreAllInTheStore) {
  // Added one after the other, so that all twelve areas exist and can be addressed as 0 to 11
  // below.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(runLumo(dir_.path(), "areas add Raum" + std::to_string(i)).exitCode, 0);
  }
  const std::vector<LumoRun> runs = runAtOnce(dir_.path(), 12, [](int i) {
    return "add --date 2024-06-03 --time 10:00 --duration 60 --area " + std::to_string(i) +
           " --text Termin" + std::to_string(i);
  });
  const std::string listed = runLumo(dir_.path(), "list --all").out;
  int succeeded = 0;
  for (int i = 0; i < 12; ++i) {
    const LumoRun& run = runs[static_cast<std::size_t>(i)];
    if (run.exitCode != 0) {
      EXPECT_EQ(run.exitCode, 4) << run.all();
      continue;
    }
    ++succeeded;
    // The first output line is the record number, which starts the entry's line in the listing.
    const std::string record = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(listed.find(record + "\t"), std::string::npos) << listed;
    // The line end after the text keeps Termin1 from matching Termin10 or Termin11.
    EXPECT_NE(listed.find("Termin" + std::to_string(i) + "\n"), std::string::npos) << listed;
  }
  EXPECT_EQ(static_cast<int>(lines(listed).size()), succeeded);
  const LumoRun check = runLumo(dir_.path(), "check");
  EXPECT_EQ(check.exitCode, 0) << check.all();
}

TEST_F(ConcurrencyTest, AWriterIsRefusedWithFourBesideAnOpenStoreAndReadersRead) {
  ASSERT_EQ(runLumo(dir_.path(), "areas add Raum").exitCode, 0);
  ASSERT_EQ(runLumo(dir_.path(), "add --date 2024-06-03 --area 0 --text vorher").exitCode, 0);
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  // The refused commands need not wait long.
  struct ShortWait {
    // The commands started later inherit this variable. The destructor removes it even when a
    // failed ASSERT leaves the test early.
    ShortWait() { ::setenv("LUMO_LOCK_WAIT", "100", 1); }
    ~ShortWait() { ::unsetenv("LUMO_LOCK_WAIT"); }
  } shortWait;
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);

  // Held for writing: writers and readers are told who holds it.
  const LumoRun add = runLumo(dir_.path(), "add --date 2024-06-03 --area 0 --text dabei");
  EXPECT_EQ(add.exitCode, 4);
  // The store is open in this very process, so the message must carry the test's own process
  // number.
  EXPECT_NE(add.err.find("Prozess " + std::to_string(::getpid())), std::string::npos) << add.err;
  EXPECT_EQ(runLumo(dir_.path(), "departments add Vertrieb").exitCode, 4);
  EXPECT_EQ(runLumo(dir_.path(), "hours 07:00 17:00 08:00 12:00 00:00 00:00").exitCode, 4);

  // As the desktop program keeps it: readers read between its changes and
  // see each change whole, writers stay out.
  store->shareWithReaders();
  // Enough changes for pages to split and merge, each read after it.
  std::vector<Appointment> added;
  for (int i = 0; i < 150; ++i) {
    // The day number 2460465 is 3 June 2024 as a Julian day. The remainder spreads the entries
    // over 20 days in a row.
    Appointment a = Appointment::makeNew(2460465 + i % 20, 0);
    a.record.setText("Serie " + std::to_string(i));
    ASSERT_TRUE(store->storeAppointment(a));
    // Copied only after storing, so the loop below marks and stores the entry as storeAppointment
    // left it.
    added.push_back(a);
  }
  for (int i = 0; i < 150; i += 3) {
    added[static_cast<std::size_t>(i)].deleteMark = 1;
    ASSERT_TRUE(store->storeAppointment(added[static_cast<std::size_t>(i)]));
  }
  // Every third of the 150 entries, 50 in all, is now marked deleted. The other 100 and "vorher"
  // make 101.
  EXPECT_EQ(lines(runLumo(dir_.path(), "list --all").out).size(), 101u);
  Appointment a = Appointment::makeNew(2460465, 0);
  a.record.setText("im Programm");
  ASSERT_TRUE(store->storeAppointment(a));
  const LumoRun list = runLumo(dir_.path(), "list --all");
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_TRUE(list.err.empty()) << list.err;  // read through the indexes
  EXPECT_EQ(lines(list.out).size(), 102u);
  EXPECT_NE(list.out.find("im Programm"), std::string::npos);
  EXPECT_EQ(runLumo(dir_.path(), "search Programm").exitCode, 0);
  const LumoRun check = runLumo(dir_.path(), "check");
  EXPECT_EQ(check.exitCode, 0) << check.all();
  EXPECT_EQ(runLumo(dir_.path(), "add --date 2024-06-03 --area 0 --text dabei").exitCode, 4);
  // The store must be closed and released before the next commands, which then find the files
  // without a holder.
  store->closeStore(false);
  store.reset();
  EXPECT_EQ(runLumo(dir_.path(), "check").exitCode, 0);
  // Still 102: the changes outlast the closing, and none of the refused additions has got in.
  EXPECT_EQ(lines(runLumo(dir_.path(), "list --all").out).size(), 102u);
}

}  // namespace
