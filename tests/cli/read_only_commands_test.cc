// Reading commands change nothing: no file is created, written or given a
// new time, and they work on a store in a folder the user may only read.
// Export writes a FIFO directly and "-" is standard output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs lumo and the store against temporary data directories and compares snapshots taken before
// and after, to show that reading leaves the directory as it was. contentsOf supplies the raw
// bytes for those snapshots, for the captured output streams and for the reading end of the FIFO.
// The fixture fills its store while it is still writable and then takes write permission away, so
// runAsReader has to succeed without it. The tests outside the fixture keep a writable directory,
// where a stray file could really appear.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Every file of the directory with its bytes and time.
std::map<std::string, std::string> stateOf(const std::string& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st;
    ::stat(entry.path().c_str(), &st);
    // The nanoseconds are not zero-padded, so 5 s and 7 ns give "5.7:"; the string serves to
    // compare for equality, not to order. With the file name as key, an added or removed file
    // makes two maps differ as well.
    state[entry.path().filename().string()] =
        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
        contentsOf(entry.path().string());
  }
  return state;
}

// lumo as a user who may only read the directory: as root, the command
// runs as nobody; otherwise the directory and its files lose write access.
LumoRun runAsReader(const std::string& dir, const std::string& arguments) {
  TempDir scratch;
  ::chmod(scratch.path().c_str(), 0777);
  const std::string out = scratch.path() + "out", err = scratch.path() + "err";
  // Root is not held back by permission bits, so the modes set by the fixture would prove nothing;
  // setpriv therefore drops user, group and supplementary groups first.
  const std::string user =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The shell opens the two redirections itself, before setpriv changes the user. arguments stays
  // unquoted so that the shell splits it and honours quotes inside it.
  const std::string command = user + LUMO_CLI + std::string(" --dir '") + dir + "' " + arguments +
                              " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  LumoRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = contentsOf(out);
  run.err = contentsOf(err);
  return run;
}

class ReadOnlyCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runLumo(dir_.path(), "demo").exitCode, 0);
    const LumoRun added = runLumo(dir_.path(), "add --date 2024-06-03 --time 10:00 --duration 60 "
                                               "--area 1 --text Besprechung --rule kind=8,p1=1,p2=0");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    record_ = added.out.substr(0, added.out.find('\n'));
    ::chmod(dir_.path().c_str(), 0555);
    // Mode 0555 on the directory stops entries from being created or removed but not writes into
    // existing files, so these lose their write bits too. It has to follow the commands above,
    // which need to write.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      ::chmod(entry.path().c_str(), 0444);
    }
  }
  // Removing entries needs write permission on the directory, not on the files, so the files can
  // stay at 0444.
  void TearDown() override { ::chmod(dir_.path().c_str(), 0755); }

  TempDir dir_;
  std::string record_;
};

TEST_F(ReadOnlyCommandsTest, ReadingCommandsWorkAndTouchNothing) {
  const auto before = stateOf(dir_.path());
  TempDir out;
  ::chmod(out.path().c_str(), 0777);
  const std::string preview = "preview " + record_;
  const char* commands[] = {
      "list --all",
      "list --month --date 2024-06-03",
      "list --week --date 2024-06-03 --area 1",
      "list --all --department 1",
      "search Besprechung",
      "free --date 2024-06-03 --duration 30 --area 1",
      preview.c_str(),
      "check",
      "days 2024-06-01 2024-06-10",
      "info 2024-06-03",
      "month 6 2024",
      "areas list",
      "departments list",
      "hours",
      "charset",
  };
  for (const char* command : commands) {
    const LumoRun run = runAsReader(dir_.path(), command);
    EXPECT_EQ(run.exitCode, 0) << command << ": " << run.all();
    EXPECT_FALSE(run.out.empty()) << command;
  }
  const LumoRun exported =
      runAsReader(dir_.path(), "export --all '" + out.path() + "export.txt'");
  EXPECT_EQ(exported.exitCode, 0) << exported.all();
  EXPECT_EQ(stateOf(dir_.path()), before);
}

TEST(ReadOnlyStore, OpeningAndQueryingWritesAndSyncsNothing) {
  TempDir dir;
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  ScopedFileSystem scope(faults);
  ScriptedPrompts prompts;
  ScopedPrompts scopedPrompts(prompts);
  auto store = AppointmentStore::openForReading(dir.path());
  ASSERT_NE(store, nullptr);
  AppointmentList list;
  EXPECT_TRUE(store->listByDate(list, 0, 2147483647));
  EXPECT_GT(list.count(), 100);
  Appointment a = list.at(0);
  a.record.setText("anders");
  EXPECT_FALSE(store->storeAppointment(a));
  store->closeStore(true);
  // The store is closed and destroyed before the counters are read, so that a write or sync done
  // on the way out would be counted too.
  store.reset();
  EXPECT_EQ(faults.writesDone(), 0);
  EXPECT_EQ(faults.count(FaultFileSystem::Op::sync), 0);
  EXPECT_EQ(faults.count(FaultFileSystem::Op::create), 0);
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(ReadOnlyStore, AnEmptyDirectoryListsNothingAndGetsNoFile) {
  TempDir dir;
  fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  const auto before = stateOf(dir.path());
  for (const char* command : {"list --all", "search x", "check"}) {
    const LumoRun run = runLumo(dir.path(), command);
    EXPECT_TRUE(run.out.empty()) << command << run.out;
  }
  EXPECT_EQ(stateOf(dir.path()), before);
}

TEST(Export, AFifoIsWrittenDirectlyAndDashIsStandardOutput) {
  TempDir dir;
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  const LumoRun toFile = runLumo(dir.path(), "export --all '" + dir.path() + "out.txt'");
  ASSERT_EQ(toFile.exitCode, 0);
  const std::string expected = contentsOf(dir.path() + "out.txt");
  // Guards the comparisons below, which two empty outputs would also pass.
  ASSERT_GT(expected.size(), 1000u);

  const LumoRun toStdout = runLumo(dir.path(), "export --all -");
  EXPECT_EQ(toStdout.exitCode, 0);
  EXPECT_EQ(toStdout.out, expected);

  const std::string fifo = dir.path() + "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing blocks until someone opens it for reading, and runLumo waits for
  // the command, so the reader needs its own thread. received may be read only after the join.
  std::thread reader([&] { received = contentsOf(fifo); });
  const LumoRun toFifo = runLumo(dir.path(), "export --all '" + fifo + "'");
  reader.join();
  EXPECT_EQ(toFifo.exitCode, 0) << toFifo.all();
  EXPECT_EQ(received, expected);
  // Replacing the target by renaming a temporary file over it would leave a regular file here.
  EXPECT_TRUE(fs::is_fifo(fifo));

  // And "-" is standard input for import.
  std::ofstream(dir.path() + "in.txt") << "Von der Standardeingabe\n";
  const LumoRun imported = runLumo(
      dir.path(), "import --date 2024-06-03 --area 1 --department 1 - < '" + dir.path() + "in.txt'");
  EXPECT_EQ(imported.exitCode, 0) << imported.err.substr(0, 300);
  EXPECT_NE(runLumo(dir.path(), "search Standardeingabe").out.find("Standardeingabe"),
            std::string::npos);
}

}  // namespace
