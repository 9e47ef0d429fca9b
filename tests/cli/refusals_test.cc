// lumo refuses a faulty command line or a value the edit dialog would not
// take with exit code 1 and one line naming the fault, before anything is
// written: every file of the data directory keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

class RefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3",
                               dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(run("departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(run("areas add Raum --department 0 --duration 30").exitCode, 0);
    ASSERT_EQ(run("add --date 2027-01-15 --time 10:00 --duration 60 --area 0 --text Erster").out,
              "1\n");
    ASSERT_EQ(run("add --date 2027-01-15 --area 0 --text Ohne").out, "2\n");
    // Files to import: the first line of each is fine, a later one is not.
    std::ofstream(dir_.path() + "euro.txt", std::ios::binary)
        << "16.01.2027 gut\r\n17.01.2027 1 \xE2\x82\xAC\r\n";
    std::ofstream(dir_.path() + "bell.txt", std::ios::binary)
        << "16.01.2027 gut\r\n17.01.2027 \x07 klingelt\r\n";
    // Both appointments in the record form, the second given a time beyond
    // the day, which no program writes (a time off the grid is taken).
    ASSERT_EQ(run("export --form lumorask --all @records.lr").exitCode, 0);
    std::fstream records(dir_.path() + "records.lr",
                         std::ios::binary | std::ios::in | std::ios::out);
    records.seekp(136 + 113);
    records.write("\xDC\x05\x1E\x00", 4);  // 25:00, 30 minutes
  }
  // "@" stands for the data directory.
  LumoRun run(std::string arguments) {
    for (std::size_t at; (at = arguments.find('@')) != std::string::npos;)
      arguments.replace(at, 1, dir_.path());
    return runLumo(dir_.path(), arguments);
  }

  TempDir dir_;
};

TEST_F(RefusalTest, EachFaultIsNamedAndChangesNoFile) {
  struct Case {
    const char* arguments;
    const char* named;  // a part of the one line on stderr
  };
  const Case cases[] = {
      // an option the command does not take
      {"list --text foo --until 2027-01-01", "Unbekannte Option: --text"},
      {"days 2027-01-01 2027-01-02 --area 7", "Unbekannte Option: --area"},
      {"add --dat 2027-01-16 --area 0", "Unbekannte Option: --dat"},
      {"areas delete 0 --symbol 3", "Unbekannte Option: --symbol"},
      {"pack --json", "Unbekannte Option: --json"},
      {"--json add --area 0", "Unbekannte Option: --json"},
      {"list -h", "Unbekannte Option: -h"},
      {"list --day=1", "Option nimmt keinen Wert: --day=1"},
      {"add --area 0 --text", "Option ohne Wert: --text"},
      // given twice
      {"add --date 2027-01-16 --date 2027-01-17 --area 0", "Option doppelt angegeben: --date"},
      {"list --week --week", "Option doppelt angegeben: --week"},
      {"--json list --json", "Option doppelt angegeben: --json"},
      // options that exclude each other
      {"list --day --week", "schlie\xC3\x9F" "en einander aus: --day, --week"},
      {"list --area 0 --department 0", "einander aus: --area, --department"},
      {"export --month --all --date 2027-01-15 x.txt", "einander aus: --month, --all"},
      // stray or missing arguments
      {"list 2027-01-15", "\xC3\x9C" "berz\xC3\xA4hliges Argument: 2027-01-15"},
      {"add 2027-01-15 --area 0", "\xC3\x9C" "berz\xC3\xA4hliges Argument: 2027-01-15"},
      {"edit 1 2 --text x", "\xC3\x9C" "berz\xC3\xA4hliges Argument: 2"},
      {"departments add A B", "\xC3\x9C" "berz\xC3\xA4hliges Argument: B"},
      {"days 2027-01-01", "Argument fehlt"},
      {"areas frob", "Unbekannter Befehl: areas frob"},
      {"frob", "Unbekannter Befehl: frob"},
      // "--" ends the options: what follows is an argument
      {"list -- --day", "\xC3\x9C" "berz\xC3\xA4hliges Argument: --day"},
      // time and duration as the edit dialog checks them
      {"add --date 2027-01-16 --time 23:00 --duration 90 --area 0",
       "Dauer ung\xC3\xBCltig (5 - 60 in 5-min-Schritten)!"},
      {"add --date 2027-01-16 --time 10:00 --duration 7 --area 0", "Dauer ung\xC3\xBCltig"},
      {"add --date 2027-01-16 --time 10:07 --area 0", "Zeitangabe"},
      {"edit 2 --time 23:50", "Dauer ung\xC3\xBCltig (5 - 10 in 5-min-Schritten)!"},
      {"edit 1 --duration 900", "Dauer ung\xC3\xBCltig (5 - 840 in 5-min-Schritten)!"},
      // area and department must exist
      {"add --date 2027-01-16 --area 77", "Bereich nicht gefunden: 77"},
      {"add --date 2027-01-16 --area 0 --department 77", "Abteilung nicht gefunden: 77"},
      {"edit 1 --area Keller", "Bereich nicht gefunden: Keller"},
      {"import --area 77 --department 0 @euro.txt", "Bereich nicht gefunden: 77"},
      // control characters
      {"add --area 0 --text \"$(printf 'eins\\nzwei')\"", "Steuerzeichen U+000A"},
      {"add --area 0 --text \"$(printf 'eins\\tzwei')\"", "Steuerzeichen U+0009"},
      {"edit 1 --text \"$(printf 'a\\033b')\"", "Steuerzeichen U+001B"},
      {"departments add \"$(printf 'Lager\\tHalle')\"", "Steuerzeichen U+0009"},
      {"import --area 0 --department 0 @bell.txt", "Zeile 2: Steuerzeichen U+0007"},
      // characters the store's character set (ASCII: code page 850) cannot hold
      {"add --area 0 --text '\xE6\xBC\xA2\xE5\xAD\x97'",
       "Das Zeichen \xE2\x80\x9E\xE6\xBC\xA2\xE2\x80\x9C (U+6F22) kann im Zeichensatz ASCII"},
      {"add --area 0 --text 'Preis 5 \xE2\x82\xAC'", "\xE2\x80\x9E\xE2\x82\xAC\xE2\x80\x9C (U+20AC)"},
      {"areas add 'K\xC3\xBC\xC4\x8Dhe'", "(U+010D) kann im Zeichensatz ASCII"},
      {"import --area 0 --department 0 @euro.txt", "Zeile 2: Das Zeichen"},
      // an entry that the edit dialog would refuse stops the whole import
      {"import --form lumorask @records.lr", "Termindaten in der Zwischenablage! Eintrag 2: Ohne"},
      // names the list files cannot hold whole are refused, never cut
      {"departments add $(printf 'x%.0s' $(seq 256))", "Der Name ist zu lang: 256 Zeichen"},
      {"areas add $(printf 'x%.0s' $(seq 300))", "Der Name ist zu lang: 300 Zeichen"},
      {"areas rename 0 $(printf 'x%.0s' $(seq 256))", "h\xC3\xB6" "chstens 255"},
      // invalid UTF-8
      {"add --area 0 --text \"$(printf 'M\\374ller')\"", "kein g\xC3\xBCltiges UTF-8"},
      {"areas rename 0 \"$(printf '\\300\\200')\"", "kein g\xC3\xBCltiges UTF-8"},
  };
  const auto before = filesOf(dir_.path());
  for (const Case& c : cases) {
    const LumoRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.arguments << ": " << result.all();
    EXPECT_NE(result.err.find(c.named), std::string::npos) << c.arguments << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.arguments;
    EXPECT_TRUE(filesOf(dir_.path()) == before) << c.arguments << " changed a file";
  }
}

TEST_F(RefusalTest, ArgumentsAfterTheEndOfOptionsReachTheCommand) {
  ASSERT_EQ(run("add --date 2027-01-18 --area 0 --text -Minus").exitCode, 0);
  const LumoRun found = run("search -- -minus");
  EXPECT_EQ(found.exitCode, 0) << found.all();
  EXPECT_NE(found.out.find("-Minus"), std::string::npos) << found.out;
  EXPECT_EQ(run("search -minus").exitCode, 1);
}

TEST(DataDirectoryTest, AMissingDirectoryIsNamed) {
  const LumoRun result = runLumoCommand("--dir /nonexistent/lumo-data list --all");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Verzeichnis nicht gefunden: /nonexistent/lumo-data\n");
}

}  // namespace
