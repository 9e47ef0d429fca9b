// The section "[Erinnerungen]" of LumoRask.INI: defaults, hand-edited
// values, and writes that keep the rest of the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "reminders/reminder_settings_file.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

// Checks how the reminder settings are read from and written to the INI file. Files are put on
// disk byte by byte, read through readReminderSettings or parsed straight from text, and compared
// with whole ReminderSettings objects. The write tests compare the complete file, so a lost
// comment or foreign key shows up. The last two tests put a FaultFileSystem in front of the real
// one to show that a broken write leaves usable contents behind.
void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  // A failed ASSERT leaves only this helper, not the calling test; the test goes on and fails at
  // its own checks.
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
}

std::string contentsOf(const std::string& path) {
  std::string contents;
  EXPECT_EQ(readWholeFile(path, &contents), kIoOk) << path;
  return contents;
}

class ReminderSettingsFileTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration: path_ needs dir_, and scope_ needs
  // recorder_. Moving them apart in the wrong order would use an unbuilt object.
  ReminderSettingsFileTest() : scope_(recorder_), path_(settingsFilePath(dir_.path())) {}
  TempDir dir_;
  ScriptedPrompts recorder_;
  ScopedPrompts scope_;
  std::string path_;
};

TEST_F(ReminderSettingsFileTest, DefaultsWithoutAFileOrSection) {
  ReminderSettings s;
  // A value that differs from the default, so the test notices if reading without a file left the
  // object as it was.
  s.minutesBefore = 99;
  ASSERT_TRUE(readReminderSettings(path_, &s));
  EXPECT_EQ(s, ReminderSettings());
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.minutesBefore, 15);
  EXPECT_EQ(s.untimedTime, 480);
  EXPECT_TRUE(s.allAreas);
  EXPECT_TRUE(s.allDepartments);

  // The file now exists but holds only another program section, which has to count as no reminder
  // settings at all.
  writeFile(path_, "[LumoRask]\nWerktagStart=450\n");
  ASSERT_TRUE(readReminderSettings(path_, &s));
  EXPECT_EQ(s, ReminderSettings());
}

struct HandEdited {
  const char* name;
  const char* section;
  bool enabled;
  int lead;
  int untimed;
  bool allAreas;
  std::vector<MasterId> areas;
  bool allDepartments;
  std::vector<MasterId> departments;
};

class HandEditedTest : public ::testing::TestWithParam<HandEdited> {};

// Each setting falls back on its own. In "OutOfRange" a lead of 10081 is one minute above a week
// (7 * 1440 = 10080) and becomes 15, while "HourOnlyAndWeekLead" keeps 10080. Times become minutes
// of the day: "9:05" is 9 * 60 + 5 = 545, "8.15" is 495, "23" is 1380, and "25:00" falls back to
// 480.
TEST_P(HandEditedTest, ReadsWhatCanBeRead) {
  const HandEdited& c = GetParam();
  // The heading is in lower case and ends in CRLF while the row's lines end in LF, so every row
  // also covers both kinds of line end and a heading in other case.
  const ReminderSettings s =
      reminderSettingsFromIniText(std::string("[erinnerungen]\r\n") + c.section);
  EXPECT_EQ(s.enabled, c.enabled);
  EXPECT_EQ(s.minutesBefore, c.lead);
  EXPECT_EQ(s.untimedTime, c.untimed);
  EXPECT_EQ(s.allAreas, c.allAreas);
  // Lists come back sorted and without duplicates: "4,3" gives {3, 4} and "3 ; 3 ,x, 7" gives {3,
  // 7}. If no entry is usable, as in "Raum", the choice returns to all; only "keine" gives an
  // empty choice.
  EXPECT_EQ(s.areas, c.areas);
  EXPECT_EQ(s.allDepartments, c.allDepartments);
  EXPECT_EQ(s.departments, c.departments);
}

const HandEdited kHandEdited[] = {
    {"AsWritten", "Aktiv=0\nMinutenVorher=30\nUhrzeitTagestermine=07:30\nBereiche=4,3\nAbteilungen=keine\n",
     false, 30, 450, false, {3, 4}, false, {}},
    {"WordsAndBlanks", "aktiv = nein \nminutenvorher= 5\nuhrzeittagestermine=\"9:05\"\nBereiche= 3 ; 3 ,x, 7\n",
     false, 5, 545, false, {3, 7}, true, {}},
    {"Garbage", "Aktiv=vielleicht\nMinutenVorher=abc\nUhrzeitTagestermine=25:00\nBereiche=Raum\nAbteilungen=\n",
     true, 15, 480, true, {}, true, {}},
    {"OutOfRange", "Aktiv=2\nMinutenVorher=10081\nUhrzeitTagestermine=8:60\nBereiche=32767,-1\n",
     true, 15, 480, true, {}, true, {}},
    {"NegativeLead", "MinutenVorher=-5\nUhrzeitTagestermine=8.15\nAbteilungen=ALLE\n",
     true, 15, 495, true, {}, true, {}},
    {"HourOnlyAndWeekLead", "Aktiv=Ein\nMinutenVorher=10080\nUhrzeitTagestermine=23\n",
     true, 10080, 1380, true, {}, true, {}},
};

INSTANTIATE_TEST_SUITE_P(Values, HandEditedTest, ::testing::ValuesIn(kHandEdited),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderSettingsFileTest, WritingKeepsEveryOtherLine) {
  const std::string before =
      "; Einstellungen\r\n[LumoRask]\r\nWerktagStart=450\r\n\r\n[Erinnerungen]\r\n"
      "; von Hand\r\nMinutenVorher = 20\r\nFremd=x\r\n\r\n[Zeichensatz]\r\nZeichensatz=ANSI\r\n";
  writeFile(path_, before);
  ReminderSettings s;
  s.enabled = false;
  s.minutesBefore = 45;
  s.untimedTime = 7 * 60 + 5;
  s.allAreas = false;
  s.areas = {2, 9};
  // The departments stay empty with the flag off, which means none at all and has to be written as
  // "keine" to differ from all.
  s.allDepartments = false;
  ASSERT_TRUE(writeReminderSettings(path_, s));
  // The known key is changed where it stands, with the blanks around its "=" kept. Missing keys go
  // to the end of the section, after "Fremd=x" and before the blank line, not to the end of the
  // file.
  EXPECT_EQ(contentsOf(path_),
            "; Einstellungen\r\n[LumoRask]\r\nWerktagStart=450\r\n\r\n[Erinnerungen]\r\n"
            "; von Hand\r\nMinutenVorher = 45\r\nFremd=x\r\nAktiv=0\r\n"
            "UhrzeitTagestermine=07:05\r\nBereiche=2,9\r\nAbteilungen=keine\r\n\r\n"
            "[Zeichensatz]\r\nZeichensatz=ANSI\r\n");
  ReminderSettings back;
  ASSERT_TRUE(readReminderSettings(path_, &back));
  EXPECT_EQ(back, s);
  // The same file read through the general settings shows that the neighbouring sections still
  // parse, not merely that their bytes survived.
  Settings others;
  ASSERT_TRUE(readSettings(path_, &others));
  EXPECT_EQ(others.workingHours.workdayStart, 450);
  EXPECT_EQ(others.characterSet, CharacterSet::ansi);
}

TEST_F(ReminderSettingsFileTest, AFailedWriteLeavesTheOldFile) {
  const std::string original = "[LumoRask]\nWerktagStart=450\n";
  writeFile(path_, original);
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  ScopedFileSystem scope(faulty);
  // Both steps of replacing the file are broken in turn: writing the contents and the rename.
  // Either way the caller must get false and the old bytes must remain.
  for (FaultFileSystem::Op op : {FaultFileSystem::Op::write, FaultFileSystem::Op::rename}) {
    faulty.reset();
    faulty.failAt(op, 1, kIoWriteFault, 100);
    EXPECT_FALSE(writeReminderSettings(path_, ReminderSettings()));
    EXPECT_EQ(contentsOf(path_), original);
  }
  faulty.reset();
  // A file that exists but cannot be opened is an error, unlike a missing file, which reads as
  // defaults with true. The settings are still set to defaults.
  faulty.failAt(FaultFileSystem::Op::open, 1, kIoAccessDenied, 100);
  ReminderSettings s;
  EXPECT_FALSE(readReminderSettings(path_, &s));
  EXPECT_EQ(s, ReminderSettings());
  // A write that cannot see the old contents has to refuse, since going on would drop the other
  // sections.
  EXPECT_FALSE(writeReminderSettings(path_, s));
  // The fault must be gone before the next line, which has to open the file itself.
  faulty.reset();
  EXPECT_EQ(contentsOf(path_), original);
}

TEST_F(ReminderSettingsFileTest, ACrashDuringTheWriteLeavesOldOrNew) {
  const std::string original = "[LumoRask]\nWerktagStart=450\n";
  ReminderSettings s;
  s.minutesBefore = 5;
  // Each round lets one more write through, from none to seven, so the stop falls at different
  // points of the save.
  for (int writes = 0; writes < 8; ++writes) {
    writeFile(path_, original);
    {
      PosixFileSystem posix;
      FaultFileSystem faulty(posix);
      ScopedFileSystem scope(faulty);
      // The inner block limits the faulty file system to the save; the original is laid down
      // before it and the result is read after it through the normal one.
      faulty.stopWritesAfter(writes);
      writeReminderSettings(path_, s);
    }
    const std::string after = contentsOf(path_);
    ReminderSettings back;
    ASSERT_TRUE(readReminderSettings(path_, &back));
    // Either outcome is allowed, a mixture is not. The result of the write is not looked at,
    // because it differs from round to round.
    EXPECT_TRUE(after == original || back == s) << writes << ": " << after;
    EXPECT_NE(after.find("WerktagStart=450"), std::string::npos);
  }
}

}  // namespace
