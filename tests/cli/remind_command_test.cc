// lumo remind end to end: the window, the settings of LumoRask.INI, the JSON
// fields and refused arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "calendar/calendar.h"
#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// Runs lumo remind against a small store and checks which reminders fall into the requested window
// and how they are printed. The constructor adds three appointments for 24 December 2026: one at
// 00:10, one without a time and one at 10:00. They receive the record numbers 1, 2 and 3 in that
// order, and the expected outputs rely on it. Each test gets a fresh directory, so settings
// written by one do not reach another.
class RemindCommandTest : public ::testing::Test {
 protected:
  RemindCommandTest() {
    std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3",
                               dir_.path() + "G_KAL.GK3");
    for (const char* args :
         {"departments add Verwaltung", "areas add Raum --department 0 --symbol 32",
          "add --date 2026-12-24 --time 00:10 --duration 30 --text \"Früh\"",
          "add --date 2026-12-24 --text Ganztags",
          "add --date 2026-12-24 --time 10:00 --duration 60 --text Zehn"}) {
      // ASSERT macros return from the function and do not compile in a constructor, so a failed
      // command is recorded and the set-up goes on.
      EXPECT_EQ(runLumo(dir_.path(), args).exitCode, 0) << args;
    }
  }
  LumoRun remind(const std::string& args) { return runLumo(dir_.path(), "remind " + args); }
  TempDir dir_;
};

// Without an INI file a timed appointment is due 15 minutes early: 00:10 becomes 23:55 on the day
// before, 10:00 becomes 09:45. The window includes its start but not its end, so 09:00 with 45
// minutes stops just short of 09:45 and 46 minutes reaches it.
TEST_F(RemindCommandTest, TheWindowStartsAtTheMomentGiven) {
  struct Row {
    const char* args;
    const char* out;
  } rows[] = {
      {"--at \"2026-12-23 23:55\"", "2026-12-23 23:55\t1\t"},
      {"--at 2026-12-23T23:54", ""},
      {"--at \"24.12.2026 08:00\"", "2026-12-24 08:00\t2\t"},
      {"--at 2026-12-24T09:00 --within 45", ""},
      {"--at 2026-12-24T09:00 --within 46", "2026-12-24 09:45\t3\t"},
  };
  for (const Row& row : rows) {
    const LumoRun run = remind(row.args);
    EXPECT_EQ(run.exitCode, 0) << row.args << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(row.out).size()), row.out) << row.args;
    // An empty expected prefix matches any output, so the rows that expect nothing need this full
    // comparison.
    if (!*row.out) {
      EXPECT_EQ(run.out, "") << row.args;
    }
  }
  const LumoRun day = remind("--at 2026-12-23T00:00 --within 2880");
  // The first tab of the output must belong to record 1, so the reminder due earliest comes first.
  EXPECT_EQ(day.out.find("\t1\t"), day.out.find('\t'));
  EXPECT_NE(day.out.find("Früh"), std::string::npos);
  EXPECT_NE(day.out.find("Ganztags"), std::string::npos);
  EXPECT_NE(day.out.find("Zehn"), std::string::npos);
}

TEST_F(RemindCommandTest, JsonCarriesTheAppointmentAndTheDueMoment) {
  const LumoRun run = remind("--at \"2026-12-23 23:55\" --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "[{\"record\":1,\"date\":\"2026-12-24\",\"start\":\"00:10\",\"duration\":30,"
            "\"area\":{\"id\":0,\"name\":\"Raum\"},\"department\":{\"id\":0,\"name\":\"Verwaltung\"},"
            "\"text\":\"Früh\",\"rule\":null,\"due\":\"2026-12-23T23:55\"}]\n");
}

TEST_F(RemindCommandTest, FollowsTheSettingsOfTheIniFile) {
  std::ofstream(dir_.path() + "LumoRask.INI")
      << "[LumoRask]\nWerktagStart=480\n[Erinnerungen]\nMinutenVorher=60\n"
         "UhrzeitTagestermine=07:00\n";
  // 10:00 less the 60 minutes of MinutenVorher is 09:00. The 19 characters are 16 for date and
  // time, a tab, the record digit and a tab.
  EXPECT_EQ(remind("--at 2026-12-24T09:00").out.substr(0, 19), "2026-12-24 09:00\t3\t");
  EXPECT_EQ(remind("--at 2026-12-24T07:00").out.substr(0, 19), "2026-12-24 07:00\t2\t");
  std::ofstream(dir_.path() + "LumoRask.INI") << "[Erinnerungen]\nAktiv=0\n";
  EXPECT_EQ(remind("--at 2026-12-23T00:00 --within 2880").out, "");
}

// For status bars while the desktop program runs: remind only reads.
TEST_F(RemindCommandTest, ReadsBesideTheDesktopProgram) {
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  store->shareWithReaders();
  Appointment a = Appointment::makeNew(Calendar::dayNumberOf(24, 12, 2026), 0);
  // Minutes since midnight: 720, due 15 minutes earlier at 705, which is the 11:45 asked for
  // below.
  a.record.startTime = 12 * 60;
  a.record.duration = 30;
  a.record.setText("im Programm");
  ASSERT_TRUE(store->storeAppointment(a));
  const LumoRun run = remind("--at 2026-12-24T11:45");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("im Programm"), std::string::npos) << run.out;
  store->closeStore(false);
}

TEST_F(RemindCommandTest, RefusesWhatItCannotRead) {
  for (const char* args : {"--at 2026-12-24T25:00", "--at 31.02.2026", "--within 0",
                           "--within abc", "--at", "extra"}) {
    const LumoRun run = remind(args);
    EXPECT_EQ(run.exitCode, 1) << args;
    EXPECT_FALSE(run.err.empty()) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

}  // namespace
