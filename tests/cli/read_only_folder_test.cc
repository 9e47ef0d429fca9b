// A folder the user may only read: writers say that it cannot be written
// (exit 3, not "busy" with exit 4), readers and the iCalendar export work.
// Run as root, the commands run as nobody, for whom the mode counts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlyFolderCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir_.path(), "demo").exitCode, 0);
    fs::remove(dir_.path() + "LUMO.LCK");
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      ::chmod(entry.path().c_str(), 0644);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    if (::geteuid() == 0) prefix_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (run("--version").exitCode != 0) GTEST_SKIP() << "lumo cannot run as another user here";
  }
  void TearDown() override { ::chmod(dir_.path().c_str(), 0755); }
  LumoRun run(const std::string& arguments) {
    // runLumoCommand puts the program first: the user change goes through
    // the environment's shell as a wrapper of that command.
    return runLumoCommand("--dir '" + dir_.path() + "' " + arguments, prefix_);
  }

  TempDir dir_;
  std::string prefix_;
};

TEST_F(ReadOnlyFolderCommands, WritersSayItCannotBeWrittenAndReadersWork) {
  for (const char* command : {"add --area 1 --text neu", "areas add Keller", "rebuild", "pack",
                              "hours 07:00 17:00 08:00 12:00 00:00 00:00"}) {
    const LumoRun result = run(command);
    EXPECT_EQ(result.exitCode, 3) << command << ": " << result.all();
    EXPECT_NE(result.err.find("kann nicht geschrieben werden"), std::string::npos)
        << command << ": " << result.err;
    EXPECT_EQ(result.err.find("benutzt"), std::string::npos) << command << ": " << result.err;
  }
  EXPECT_EQ(run("list --all").exitCode, 0);
  EXPECT_EQ(run("check").exitCode, 0);
  const LumoRun ics = run("export --form ics --all -");
  EXPECT_EQ(ics.exitCode, 0) << ics.err;
  EXPECT_EQ(ics.out.compare(0, 15, "BEGIN:VCALENDAR"), 0);
  EXPECT_NE(ics.out.find("UID:"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.path() + "LUMO.UID"));
}

}  // namespace
