// Whole commands of the real lumo, killed just before their n-th change to
// the disk for every n: the first add into a folder without LUMO.TER and a
// demo. Whatever the cut, the next command finds a folder it works on, and
// a demo cut short is taken again by the next demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets the environment of the lumo runs of one test.
class KillSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sanitizer runtime then need not come first in the preload list.
    const char* asan = std::getenv("ASAN_OPTIONS");
    savedAsan_ = asan ? asan : "";
    hadAsan_ = asan != nullptr;
    const std::string options =
        (savedAsan_.empty() ? std::string() : savedAsan_ + ":") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LD_PRELOAD");
    unsetenv("LUMO_KILL_BEFORE_CHANGE");
    if (hadAsan_) setenv("ASAN_OPTIONS", savedAsan_.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
  }
  // Runs lumo killed before its n-th change (0: not killed).
  static LumoRun runKilled(const std::string& dir, const std::string& arguments, int n) {
    setenv("LD_PRELOAD", LUMO_KILL_SHIM, 1);
    setenv("LUMO_KILL_BEFORE_CHANGE", std::to_string(n).c_str(), 1);
    LumoRun run = runLumo(dir, arguments);
    unsetenv("LD_PRELOAD");
    unsetenv("LUMO_KILL_BEFORE_CHANGE");
    return run;
  }
  static void folderWithCalendar(const TempDir& dir) {
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  }

  std::string savedAsan_;
  bool hadAsan_ = false;
};

TEST_F(KillSweep, TheFirstAddIntoAFolderWithoutAStore) {
  int cuts = 0;
  for (int n = 1;; ++n) {
    TempDir dir;
    folderWithCalendar(dir);
    ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(dir.path(), "areas add Raum").exitCode, 0);
    ASSERT_FALSE(fs::exists(dir.path() + "LUMO.TER"));
    const LumoRun cut = runKilled(dir.path(), "add --date 2024-06-03 --time 10:00 --text erster", n);
    // Killed (the shell reports no exit code) or through.
    const bool through = cut.exitCode == 0;
    ASSERT_TRUE(through || cut.exitCode == -1 || cut.exitCode == 137)
        << "cut " << n << ": " << cut.all();
    const LumoRun list = runLumo(dir.path(), "list --all");
    EXPECT_EQ(list.exitCode, 0) << "cut " << n << ": " << list.all();
    const LumoRun add = runLumo(dir.path(), "add --date 2024-06-04 --text danach");
    EXPECT_EQ(add.exitCode, 0) << "cut " << n << ": " << add.all();
    const LumoRun check = runLumo(dir.path(), "check");
    EXPECT_EQ(check.exitCode, 0) << "cut " << n << ": " << check.all();
    const LumoRun after = runLumo(dir.path(), "list --all");
    EXPECT_NE(after.out.find("danach"), std::string::npos) << "cut " << n;
    if (through) {
      EXPECT_NE(after.out.find("erster"), std::string::npos);
    }
    if (HasFailure()) return;
    ++cuts;
    if (through) break;
  }
  EXPECT_GT(cuts, 5);
}

TEST_F(KillSweep, ADemoCutShortIsTakenAgain) {
  // Every cut through the master data and the first appointments, then
  // cuts spread over the rest of the run.
  int cuts = 0;
  for (int n = 1;; n += n < 40 ? 1 : 37) {
    TempDir dir;
    folderWithCalendar(dir);
    const LumoRun cut = runKilled(dir.path(), "demo", n);
    const bool through = cut.exitCode == 0;
    ASSERT_TRUE(through || cut.exitCode == -1 || cut.exitCode == 137)
        << "cut " << n << ": " << cut.all();
    if (!through) {
      const LumoRun again = runLumo(dir.path(), "demo");
      EXPECT_EQ(again.exitCode, 0) << "cut " << n << ": " << again.all();
    }
    const LumoRun check = runLumo(dir.path(), "check");
    EXPECT_EQ(check.exitCode, 0) << "cut " << n << ": " << check.all();
    EXPECT_EQ(check.out, "Keine Fehler gefunden.\n") << "cut " << n;
    EXPECT_FALSE(fs::exists(dir.path() + "LUMODEMO.ALT")) << "cut " << n;
    const LumoRun areas = runLumo(dir.path(), "areas list");
    EXPECT_NE(areas.out.find("Dienstwagen"), std::string::npos) << "cut " << n;
    if (HasFailure()) return;
    ++cuts;
    if (through) break;
  }
  EXPECT_GT(cuts, 20);
}

// What the user changes in a folder whose demo was cut short is the user's:
// the next demo no longer takes that folder.
TEST_F(KillSweep, AUsersChangeKeepsTheFolderFromTheNextDemo) {
  TempDir dir;
  folderWithCalendar(dir);
  const LumoRun cut = runKilled(dir.path(), "demo", 40);
  ASSERT_NE(cut.exitCode, 0);
  ASSERT_TRUE(fs::exists(dir.path() + "LUMODEMO.ALT"));
  ASSERT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --area 1 --text meins").exitCode, 0);
  EXPECT_FALSE(fs::exists(dir.path() + "LUMODEMO.ALT"));
  EXPECT_EQ(runLumo(dir.path(), "demo").exitCode, 1);
  EXPECT_NE(runLumo(dir.path(), "list --all").out.find("meins"), std::string::npos);
}

}  // namespace
