// lumo hands the iCalendar forms and the sync to lumo-exchange: found in
// the installed layout as beside lumo, and when it is missing the commands
// that need it say so while every other command goes on working.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string out;
};

// `PROGRAM --dir DIR ARGUMENTS`, standard error into standard output.
ProgramRun runProgram(const std::string& program, const std::string& dir, const std::string& arguments) {
  TempDir scratch;
  const std::string out = scratch.path() + "out";
  const std::string command =
      "'" + program + "' --dir '" + dir + "' " + arguments + " >'" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  return run;
}

class ExchangeHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", data_.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(data_.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(data_.path(), "areas add Raum --department 0").exitCode, 0);
    ASSERT_EQ(runLumo(data_.path(), "add --date 2024-06-03 --area 0 --text Erster").exitCode, 0);
  }
  // A copy of the build's lumo in `directory` (a copy, not a link: lumo
  // looks for its helper from where its own file lies).
  std::string placeLumo(const std::string& directory) {
    fs::create_directories(directory);
    const std::string lumo = directory + "/lumo";
    fs::copy_file(LUMO_CLI, lumo);
    return lumo;
  }
  static std::string exchangeProgram() {
    return fs::path(LUMO_CLI).parent_path().string() + "/lumo-exchange";
  }

  TempDir data_;
  TempDir programs_;
};

TEST_F(ExchangeHandoverTest, TheInstalledLayoutFindsTheHelper) {
  const std::string lumo = placeLumo(programs_.path() + "usr/bin");
  fs::create_directories(programs_.path() + "usr/libexec/lumorask");
  fs::create_symlink(exchangeProgram(), programs_.path() + "usr/libexec/lumorask/lumo-exchange");

  const ProgramRun exported = runProgram(lumo, data_.path(), "export --form ics -");
  EXPECT_EQ(exported.exitCode, 0) << exported.out;
  EXPECT_EQ(exported.out.rfind("BEGIN:VCALENDAR", 0), 0u) << exported.out;
  EXPECT_NE(exported.out.find("SUMMARY:Erster"), std::string::npos) << exported.out;
  // The helper's own refusals and exit codes come through unchanged.
  const ProgramRun refused = runProgram(lumo, data_.path(), "import --form ics " + data_.path() + "none.ics");
  EXPECT_EQ(refused.exitCode, 1) << refused.out;
}

TEST_F(ExchangeHandoverTest, WithoutTheHelperOnlyItsCommandsAreRefused) {
  const std::string lumo = placeLumo(programs_.path() + "alone");
  const std::string before = runLumo(data_.path(), "list --all").out;

  for (const char* arguments :
       {"export --form ics -", "import --form ics -", "sync --url http://127.0.0.1:9/x"}) {
    const ProgramRun run = runProgram(lumo, data_.path(), arguments);
    EXPECT_EQ(run.exitCode, 3) << arguments;
    EXPECT_NE(run.out.find("lumo-exchange nicht gefunden"), std::string::npos)
        << arguments << ": " << run.out;
  }
  const ProgramRun listed = runProgram(lumo, data_.path(), "list --all");
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, before);
  EXPECT_EQ(runProgram(lumo, data_.path(), "export --form text -").exitCode, 0);
}

}  // namespace
