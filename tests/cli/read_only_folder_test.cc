// A folder the user may only read: writers say that it cannot be written
// (exit 3, not "busy" with exit 4), readers and the iCalendar export work.
// Run as root, the commands run as nobody, for whom the mode counts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    program_ = LUMO_CLI;
    if (::geteuid() == 0) {
      prefix_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      // nobody runs copies of lumo and its exchange helper from a folder it
      // can enter: the build folder may lie in a home only root may enter.
      ::chmod(programs_.path().c_str(), 0755);
      const fs::path built(LUMO_CLI);
      for (const char* name : {"lumo", "lumo-exchange"})
        fs::copy_file(built.parent_path() / name, programs_.path() + name);
      program_ = programs_.path() + "lumo";
      ::chmod(output_.path().c_str(), 0777);
    }
    if (run("--version").exitCode != 0) GTEST_SKIP() << "lumo cannot run as another user here";
  }
  void TearDown() override { ::chmod(dir_.path().c_str(), 0755); }
  LumoRun run(const std::string& arguments) {
    const std::string out = output_.path() + "out", err = output_.path() + "err";
    const std::string command = prefix_ + program_ + " --dir '" + dir_.path() + "' " +
                                arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    LumoRun result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = contentsOf(out);
    result.err = contentsOf(err);
    return result;
  }
  static std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  TempDir dir_, programs_, output_;
  std::string prefix_, program_;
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
