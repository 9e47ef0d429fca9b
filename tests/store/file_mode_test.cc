// Rewrites keep what the user set on a file: its mode (and group) over an
// add, a department change, an INI change, a packing and the end-of-run
// undo; backups get the mode of their original; a file that is a symbolic
// link is rewritten at its target and stays a link.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "store_fixture.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class FileModeTest : public ::testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override {
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir_.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(dir_.path(), "areas add Raum").exitCode, 0);
    ASSERT_EQ(runLumo(dir_.path(), "hours 08:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
    for (const char* text : {"eins", "zwei", "drei"}) {
      ASSERT_EQ(runLumo(dir_.path(), std::string("add --date 2024-06-03 --area 0 --text ") + text)
                    .exitCode,
                0);
    }
    for (const char* name : {"LUMO.TER", "LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX", "LUMO.ABT",
                             "LUMO.BER", "LumoRask.INI"}) {
      ASSERT_EQ(::chmod(path(name).c_str(), GetParam()), 0);
    }
  }
  std::string path(const char* name) const { return dir_.path() + name; }

  TempDir dir_;
};

TEST_P(FileModeTest, EveryRewriteKeepsTheModeAndBackupsTakeIt) {
  const mode_t mode = GetParam();
  ASSERT_EQ(runLumo(dir_.path(), "add --date 2024-06-04 --area 0 --text vier").exitCode, 0);
  EXPECT_EQ(modeOf(path("LUMO.TER")), mode);
  // lumo never undoes its run, so it writes no LUMO.TE~.
  EXPECT_FALSE(fs::exists(path("LUMO.TE~")));
  ASSERT_EQ(runLumo(dir_.path(), "departments rename 0 Buchhaltung").exitCode, 0);
  EXPECT_EQ(modeOf(path("LUMO.ABT")), mode);
  EXPECT_EQ(modeOf(path("LUMO.AB~")), mode);
  ASSERT_EQ(runLumo(dir_.path(), "hours 07:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
  EXPECT_EQ(modeOf(path("LumoRask.INI")), mode);
  ASSERT_EQ(runLumo(dir_.path(), "delete 2").exitCode, 0);
  ASSERT_EQ(runLumo(dir_.path(), "pack").exitCode, 0);
  for (const char* name : {"LUMO.TER", "LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX"}) {
    EXPECT_EQ(modeOf(path(name)), mode) << name;
  }
  EXPECT_EQ(runLumo(dir_.path(), "list --all").out.size() > 0, true);

  // The undo at the end of a run puts LUMO.TER back with its mode.
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  prompts.answer(MessageResult::no);
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  Appointment a = makeAppointment(kMonday, -1, 5, 0, "verworfen");
  ASSERT_TRUE(store->storeAppointment(a));
  // During the run the before-image file stands in for LUMO.TE~.
  EXPECT_EQ(modeOf(path("LUMOTER.VOR")), mode);
  ASSERT_TRUE(store->closeStore(true));
  EXPECT_EQ(modeOf(path("LUMO.TER")), mode);
  EXPECT_EQ(modeOf(path("LUMO.TE~")), mode);
  EXPECT_TRUE(temporaryFilesIn(dir_.path()).empty());
}

TEST_P(FileModeTest, TheCalendarDefinitionAndItsBackupKeepTheMode) {
  const std::string definition = path("G_KAL.GK3");
  ASSERT_EQ(::chmod(definition.c_str(), GetParam()), 0);
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  auto calendar = loadCalendar(definition);
  ASSERT_NE(calendar, nullptr);
  ASSERT_TRUE(calendar->saveDefinition(false));
  EXPECT_EQ(modeOf(definition), GetParam());
  EXPECT_EQ(modeOf(path("G_KAL.GK~")), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, FileModeTest, ::testing::Values(0600, 0640),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return "Mode0" + std::to_string(info.param == 0600 ? 600 : 640);
                         });

TEST(FileLinkTest, AListFileThatIsALinkStaysALink) {
  TempDir dir;
  TempDir elsewhere;
  ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
  fs::rename(dir.path() + "LUMO.ABT", elsewhere.path() + "abteilungen");
  fs::create_symlink(elsewhere.path() + "abteilungen", dir.path() + "LUMO.ABT");
  ASSERT_EQ(runLumo(dir.path(), "departments add Vertrieb").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "hours 07:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() + "LUMO.ABT"));
  EXPECT_EQ(runLumo(dir.path(), "departments list").out, "0\tVerwaltung\n1\tVertrieb\n");
  EXPECT_TRUE(temporaryFilesIn(elsewhere.path()).empty());
}

}  // namespace
