/*
 * Checks how the settings are read from and written to their INI file, using real files in a
 * temporary directory. The fixture tests prepare a file, read it through readSettings, and for the
 * write functions compare the resulting bytes with what stood there before. Prompts go to a
 * recorder in place of the user, so a test can also tell whether one was shown. Two tests put a
 * fault-injecting file system in front of the real one to see that a failed access leaves the old
 * contents alone. The last tests look up values in IniFile directly and run one working-hours key
 * through a table of inputs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

// ASSERT_EQ needs a function returning void. A failure here ends just this helper; the calling
// test is marked as failed but runs on.
void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  // CharacterSetValues writes the same path repeatedly, sometimes with a shorter text, so create
  // has to start from an empty file or old bytes would remain at the end.
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  if (!contents.empty()) {
    ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
  }
}

// Uses EXPECT because a function with a return value cannot use ASSERT; after a failed read the
// caller compares whatever was read.
std::string contentsOf(const std::string& path) {
  std::string contents;
  EXPECT_EQ(readWholeFile(path, &contents), kIoOk) << path;
  return contents;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() : promptScope_(recorder_), path_(settingsFilePath(dir_.path())) {}

  Settings read() {
    Settings settings;
    settings.marginLeft = 77;  // must be overwritten
    // A missing file counts as a successful read too, as DefaultsWithoutAFile relies on.
    EXPECT_TRUE(readSettings(path_, &settings));
    return settings;
  }

  // The order of these members matters: path_ is built from dir_, and promptScope_ refers to
  // recorder_, so each must be declared after the one it needs. Destruction runs backwards and
  // ends the scope before the recorder goes.
  TempDir dir_;
  ScriptedPrompts recorder_;
  ScopedPrompts promptScope_;
  std::string path_;
};

}  // namespace

TEST_F(SettingsFileTest, DefaultsWithoutAFile) {
  const Settings s = read();
  // Working hours are minutes since midnight: 480 is 8:00, 1080 is 18:00 and 720 is 12:00.
  EXPECT_EQ(s.workingHours.workdayStart, 480);
  EXPECT_EQ(s.workingHours.workdayEnd, 1080);
  EXPECT_EQ(s.workingHours.saturdayStart, 480);
  EXPECT_EQ(s.workingHours.saturdayEnd, 720);
  EXPECT_EQ(s.workingHours.freeDayStart, 0);
  EXPECT_EQ(s.workingHours.freeDayEnd, 0);
  EXPECT_EQ(s.marginLeft, 5);
  EXPECT_EQ(s.marginRight, 5);
  EXPECT_EQ(s.marginTop, 10);
  EXPECT_EQ(s.marginBottom, 10);
  EXPECT_TRUE(s.printDepartment);
  EXPECT_EQ(s.printAreas, 1);
  EXPECT_EQ(s.printerFont.height, 0);
  EXPECT_EQ(s.printerFont.pitchAndFamily, 1);
  EXPECT_EQ(s.printerFont.faceName, "");
  EXPECT_EQ(s.characterSet, CharacterSet::ascii);
  // Reading must not create the file.
  EXPECT_FALSE(fileSystem().exists(path_));
  // The wait state was entered during the read, as the maximum of 1 shows, and has been left
  // again.
  EXPECT_EQ(recorder_.waitDepth(), 0);
  EXPECT_EQ(recorder_.maxWaitDepth(), 1);
}

// Section and key names match in any case, lines that are no key are passed over, and the section
// line without its closing bracket still opens the section: otherwise the character set would stay
// at its default, ascii.
TEST_F(SettingsFileTest, HandEditedValues) {
  writeFile(path_,
            "[lumorask]\r\n"
            "DruckRandLinks=abc\r\n"
            "DruckRandRechts = 12mm\r\n"
            "DruckRandOben=-3\r\n"
            "DruckRandUnten=999999999999\r\n"
            "WerktagStart=\r\n"
            "werktagende=1500\r\n"
            "DruckAbteilung=0\r\n"
            "DruckBereich=7\r\n"
            "garbage line without equals\r\n"
            "=no key\r\n"
            "[Font]\r\n"
            "Height=-13\r\n"
            "Italic=300\r\n"
            "FaceName=\"Courier New with a name longer than thirty-one\"\r\n"
            "[Zeichensatz\r\n"
            "Zeichensatz=ansi\r\n");
  const Settings s = read();
  EXPECT_EQ(s.marginLeft, 0);          // no number: 0
  EXPECT_EQ(s.marginRight, 12);        // leading number
  EXPECT_EQ(s.marginTop, -3);          // out of range but fits: as it is
  EXPECT_EQ(s.marginBottom, 10);       // beyond 16 bits: the default
  // Times of the working hours out of range keep their defaults.
  EXPECT_EQ(s.workingHours.workdayStart, 480);
  EXPECT_EQ(s.workingHours.workdayEnd, 1080);
  EXPECT_FALSE(s.printDepartment);
  EXPECT_EQ(s.printAreas, 7);
  EXPECT_EQ(s.printerFont.height, -13);
  // The low byte is what remains: 300 - 256 = 44.
  EXPECT_EQ(s.printerFont.italic, 300 & 0xFF);
  // The quotes are dropped and the name is cut to 31 characters, here just behind a space.
  EXPECT_EQ(s.printerFont.faceName, "Courier New with a name longer ");
  EXPECT_EQ(s.characterSet, CharacterSet::ansi);
  // Bad values are replaced quietly, without a prompt.
  EXPECT_TRUE(recorder_.shown().empty());
}

// A value that begins with ascii, in any case and after leading blanks, gives ascii; everything
// else in the table gives ansi. An empty value is thus not the same as a missing key, which gives
// ascii.
TEST_F(SettingsFileTest, CharacterSetValues) {
  const struct {
    const char* value;
    CharacterSet set;
  } cases[] = {{"ansi", CharacterSet::ansi},   {"Ascii", CharacterSet::ascii},
               {"OEM", CharacterSet::ansi},    {"ASCII", CharacterSet::ascii},
               {"", CharacterSet::ansi},       {"ASCIIZ", CharacterSet::ascii},
               {" ascii ", CharacterSet::ascii}};
  for (const auto& c : cases) {
    writeFile(path_, std::string("[Zeichensatz]\nZeichensatz=") + c.value + "\n");
    EXPECT_EQ(read().characterSet, c.set) << c.value;
  }
}

TEST_F(SettingsFileTest, BinaryGarbageDoesNotHurt) {
  std::string junk;
  // Since 131 is odd, the products run through all 256 byte values before repeating, so the junk
  // includes zero bytes and line ends.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131) % 256));
  writeFile(path_, junk + "\n[LumoRask]\nWerktagStart=420\n" + junk);
  EXPECT_EQ(read().workingHours.workdayStart, 420);
}

// A key that exists is changed in place and keeps the blanks around its equals sign. Missing keys
// go behind the last entry of the section, before its blank line, and the key of the same name
// under [Andere] stays as it is.
TEST_F(SettingsFileTest, WritingKeepsEveryOtherLine) {
  const std::string original =
      "; LumoRask settings, edited by hand\r\n"
      "[LumoRask]\r\n"
      "SamstagEnde = 780\r\n"
      "Eigenes=bleibt\r\n"
      "\r\n"
      "; the font\r\n"
      "[Font]\r\n"
      "Height=-13\r\n"
      "[Andere]\r\n"
      "WerktagStart=1\r\n";
  writeFile(path_, original);
  Settings s = read();
  s.workingHours.workdayStart = 420;
  s.workingHours.saturdayEnd = 600;
  ASSERT_TRUE(writeWorkingHours(path_, s));
  EXPECT_EQ(contentsOf(path_),
            "; LumoRask settings, edited by hand\r\n"
            "[LumoRask]\r\n"
            "SamstagEnde = 600\r\n"
            "Eigenes=bleibt\r\n"
            "WerktagStart=420\r\n"
            "WerktagEnde=1080\r\n"
            "SamstagStart=480\r\n"
            "SonntagStart=0\r\n"
            "SonntagEnde=0\r\n"
            "\r\n"
            "; the font\r\n"
            "[Font]\r\n"
            "Height=-13\r\n"
            "[Andere]\r\n"
            "WerktagStart=1\r\n");

  // The file has no such section yet, so it is appended at the end after a blank line, with the
  // file's own line endings.
  s.characterSet = CharacterSet::ansi;
  ASSERT_TRUE(writeCharacterSet(path_, s));
  const std::string withCharset = contentsOf(path_);
  const std::string added = "WerktagStart=1\r\n\r\n[Zeichensatz]\r\nZeichensatz=ANSI\r\n";
  // Without this check the subtraction below could wrap around, as sizes are unsigned.
  ASSERT_GE(withCharset.size(), added.size());
  EXPECT_EQ(withCharset.substr(withCharset.size() - added.size()), added);
  EXPECT_EQ(read().characterSet, CharacterSet::ansi);
}

TEST_F(SettingsFileTest, PrintSettingsRoundTrip) {
  writeFile(path_, "[LumoRask]\nWerktagStart=450");  // no final line ending
  Settings s = read();
  s.marginLeft = 15;
  s.printDepartment = false;
  s.printAreas = 2;
  s.printerFont.height = -17;
  s.printerFont.weight = 700;
  s.printerFont.italic = 255;
  // The line break must come back as a blank; kept as it is, it would start a key of its own in
  // the file.
  s.printerFont.faceName = "Arial\nInjected=1";
  ASSERT_TRUE(writePrintSettings(path_, s));
  const std::string text = contentsOf(path_);
  // rfind with position 0 can match at the very start alone, so this tests the beginning of the
  // text. The unfinished last line must get its line end before the new keys follow.
  EXPECT_EQ(text.rfind("[LumoRask]\nWerktagStart=450\nDruckRandLinks=15\n", 0), 0u);
  EXPECT_NE(text.find("DruckRandLinks=15\nDruckRandRechts=5\nDruckRandOben=10\n"
                      "DruckRandUnten=10\nDruckAbteilung=0\nDruckBereich=2\n"),
            std::string::npos);
  EXPECT_NE(text.find("[Font]\nHeight=-17\nWidth=0\n"), std::string::npos);
  EXPECT_NE(text.find("Italic=255\n"), std::string::npos);
  const Settings back = read();
  EXPECT_EQ(back.workingHours.workdayStart, 450);
  EXPECT_EQ(back.marginLeft, 15);
  EXPECT_FALSE(back.printDepartment);
  EXPECT_EQ(back.printAreas, 2);
  EXPECT_EQ(back.printerFont.weight, 700);
  EXPECT_EQ(back.printerFont.italic, 255);
  EXPECT_EQ(back.printerFont.faceName, "Arial Injected=1");
}

// The rename case matters because the new contents are moved into place at the end: if that step
// fails, the old file must still be there unchanged.
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFile) {
  const std::string original = "[LumoRask]\nWerktagStart=450\n";
  writeFile(path_, original);
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  // Installed after writeFile has prepared the file, and declared last so that it is taken away
  // before the file systems it refers to.
  ScopedFileSystem scope(faulty);
  for (FaultFileSystem::Op op : {FaultFileSystem::Op::write, FaultFileSystem::Op::rename}) {
    faulty.reset();
    faulty.failAt(op, 1, kIoWriteFault, 100);
    Settings s;
    s.workingHours.workdayStart = 300;
    EXPECT_FALSE(writeWorkingHours(path_, s));
    EXPECT_EQ(contentsOf(path_), original);
  }
}

// Unlike a missing file, one that cannot be opened makes the read fail, though the defaults are
// still filled in. Writing must then refuse, since it would replace lines it could not read.
TEST_F(SettingsFileTest, UnreadableFileIsNotWrittenOver) {
  const std::string original = "[LumoRask]\nWerktagStart=450\n";
  writeFile(path_, original);
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  ScopedFileSystem scope(faulty);
  faulty.failAt(FaultFileSystem::Op::open, 1, kIoAccessDenied, 100);
  Settings s;
  EXPECT_FALSE(readSettings(path_, &s));
  EXPECT_EQ(s.workingHours.workdayStart, 480);
  EXPECT_FALSE(writeWorkingHours(path_, s));
  // The fault has to be lifted first, because contentsOf opens the file itself.
  faulty.reset();
  EXPECT_EQ(contentsOf(path_), original);
  ASSERT_FALSE(recorder_.shown().empty());
  EXPECT_EQ(recorder_.shown()[0].caption, "Dateizugriff verweigert - Wiederholen?");
}

// Of k=1, K=2 and the k=3 in the second section of that name, the first one wins, and a key is
// looked for in the section asked for alone.
TEST(IniFile, FirstSectionAndKeyCountAndQuotesAreDropped) {
  const IniFile ini("[A]\nk=1\nK=2\n[a]\nk=3\n[B]\nq=\"x y\"\n");
  std::string value;
  ASSERT_TRUE(ini.value("a", "K", &value));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(ini.value("B", "q", &value));
  EXPECT_EQ(value, "x y");
  EXPECT_FALSE(ini.value("C", "k", &value));
  EXPECT_FALSE(ini.value("B", "k", &value));
}

namespace {

// The name becomes part of the test's name, so googletest allows only letters, digits and
// underscores in it, and no name may occur twice.
struct HoursCase {
  const char* name;
  const char* value;
  std::int16_t expected;  // the default 480 for anything out of range
};

class WorkingHoursValue : public ::testing::TestWithParam<HoursCase> {};

// Times are accepted as minutes or as hours and minutes, on a 5-minute grid up to 24:00. So 07:30
// gives 7 * 60 + 30 = 450, while 451 falls back to 480. The value -1 is kept as it is, whereas -5
// is out of range.
TEST_P(WorkingHoursValue, OutOfRangeFallsBackToTheDefault) {
  TempDir dir;
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  const std::string path = settingsFilePath(dir.path());
  writeFile(path, std::string("[LumoRask]\r\nWerktagStart=") + GetParam().value + "\r\n");
  Settings settings;
  readSettings(path, &settings);
  EXPECT_EQ(settings.workingHours.workdayStart, GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, WorkingHoursValue,
    ::testing::Values(HoursCase{"Minutes", "450", 450}, HoursCase{"OffTheGrid", "451", 480},
                      HoursCase{"HoursAndMinutes", "07:30", 450},
                      HoursCase{"NegativeMinutes", "00:-5", 480},
                      HoursCase{"PastMidnight", "24:01", 480}, HoursCase{"Midnight", "24:00", 1440},
                      HoursCase{"TooLarge", "1445", 480}, HoursCase{"Negative", "-5", 480},
                      HoursCase{"LeftEmptyInTheDialog", "-1", -1},
                      HoursCase{"Word", "8 Uhr", 480}, HoursCase{"Empty", "", 480}),
    [](const ::testing::TestParamInfo<HoursCase>& info) { return std::string(info.param.name); });

}  // namespace
