// The calendar commands of lumo, run as a program on the shipped
// definition and on damaged ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar_definition.h"
#include "common/scripted_prompts.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// Runs lumo as a separate process through runLumo and compares its exit code, standard output and
// standard error with literal expectations. The first tests point it at the shipped program
// directory, while the last one writes its own G_KAL.GK3 into a temporary directory. For the long
// day listing, the same definition is also loaded inside the test, so each printed row can be
// checked against the Calendar functions. Bad arguments must end with exit code 1, an unusable
// definition with 3.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A final newline adds no empty element, so the size of the result is the number of printed lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Empty fields are kept, including one after a last tab: "a\t" gives "a" and "". A day without a
// holiday thus still has its full number of columns.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Without a further tab the length wraps to a huge value, which substr cuts back to the rest
    // of the line.
    result.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return result;
    start = tab + 1;
  }
}

// File names are appended directly, so the directory must end in a separator.
const std::string kProgramDir = LUMO_PROGRAM_DIR;

TEST(CalendarCommands, EasterAndAdvent) {
  LumoRun run = runLumo(kProgramDir, "easter 2000 2038 2285");
  EXPECT_EQ(run.exitCode, 0);
  // 25 April and 22 March are the latest and the earliest dates a Gregorian Easter can fall on.
  EXPECT_EQ(run.out, "2000-04-23\n2038-04-25\n2285-03-22\n");
  run = runLumo(kProgramDir, "advent 2022 2024");
  EXPECT_EQ(run.out, "2022-11-27\n2024-12-01\n");
  run = runLumo(kProgramDir, "--json easter 2024");
  EXPECT_EQ(run.out, "[{\"year\":2024,\"date\":\"2024-03-31\"}]\n");
  run = runLumo(kProgramDir, "easter 1581");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("1581"), std::string::npos);
}

TEST(CalendarCommands, InfoDiffAndMonth) {
  LumoRun run = runLumo(kProgramDir, "info 1.1.2000");
  EXPECT_EQ(run.exitCode, 0);
  // This Saturday belongs to week 52 of 1999 by ISO counting, and no working day has passed yet,
  // hence the zeros.
  EXPECT_EQ(run.out,
            "Samstag,  1. 1. 2000 (Neujahr)\n"
            " VM: 21. 1. 2000, 05:02\n"
            " NM:  6. 1. 2000, 17:31\n"
            "   1. Tag d.J.,   0. Wt.d.M.,    0. Wt.d.J.\n"
            " 52. Woche  Schaltjahr  I:  7  GZ: 6\n"
            " Jul. Tag: 2451545   Jul. Jahr: 6712\n");
  run = runLumo(kProgramDir, "diff 2024-01-12 '15. Januar 2024'");
  // Friday to Monday is three days but one working day, so only one of the two ends is counted.
  EXPECT_EQ(run.out, "12. 1. 2024 - 15. 1. 2024\n=       3 Tag(e)\n=       1 Werktag(e)\n"
                     "=       0 Woche(n)\n");
  run = runLumo(kProgramDir, "month M\xC3\xA4r 2024");
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> month = lines(run.out);
  ASSERT_GE(month.size(), 8u);
  EXPECT_EQ(month[0], " M\xC3\xA4rz 2024 ");
  EXPECT_EQ(month[1], "Mo Di Mi Do Fr Sa So");
  // 1 March 2024 is a Friday: four empty columns of three characters precede it.
  EXPECT_EQ(month[2], "             1  2  3");
  EXPECT_NE(run.out.find("29. 3.: Karfreitag\n31. 3.: Ostersonntag\n"), std::string::npos);
  run = runLumo(kProgramDir, "info 31.2.2024");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Datum ung\xC3\xBCltig!\n");
}

TEST(CalendarCommands, DaysOverTheWholeRange) {
  ScriptedPrompts scripted;
  ScopedPrompts scope(scripted);
  auto calendar = loadCalendar(kProgramDir + "G_KAL.GK3");
  ASSERT_NE(calendar, nullptr);
  LumoRun run = runLumo(kProgramDir, "days 1582-01-01 2399-12-31");
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<std::string> all = lines(run.out);
  // The 818 years from 1582 to 2399 hold 818 * 365 + 198 leap days = 298768 days; no days are
  // skipped in October 1582.
  ASSERT_EQ(all.size(), 298768u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DayNumber value = kFirstDayNumber + static_cast<DayNumber>(i);
    const Date date = Calendar::dateOf(value);
    const std::vector<std::string> f = fields(all[i]);
    ASSERT_EQ(f.size(), 9u) << all[i];
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    ASSERT_EQ(f[0], iso);
    ASSERT_EQ(std::stoi(f[1]), value);
    ASSERT_EQ(std::stoi(f[2]), Calendar::weekdayOfDayNumber(value));
    ASSERT_EQ(std::stoi(f[3]), Calendar::dayOfYear(date.day, date.month, date.year));
    ASSERT_EQ(std::stoi(f[4]), Calendar::weekOfYear(date.day, date.month, date.year));
    ASSERT_EQ(f[7] == "1", calendar->isFreeDayNumber(value)) << all[i];
    // The running working-day counts, checked on a sample and on whole years.
    if (i % 97 == 0 || date.year == 1582 || date.year == 2024 || date.year == 2399) {
      // Since 97 leaves 6 when divided by 7, successive samples fall on different weekdays.
      ASSERT_EQ(std::stoi(f[5]), calendar->workingDayOfMonth(date.day, date.month, date.year))
          << all[i];
      ASSERT_EQ(std::stoi(f[6]), calendar->workingDayOfYear(date.day, date.month, date.year))
          << all[i];
    }
  }
  // Heiligabend is named but not free, so this Tuesday still counts as the 17th working day of
  // December.
  EXPECT_EQ(all[Calendar::dayNumberOf(24, 12, 2024) - kFirstDayNumber],
            "2024-12-24\t2460669\t1\t359\t52\t17\t250\t0\tHeiligabend");
  // A range that starts in the middle of a month counts on from there.
  run = runLumo(kProgramDir, "days 2024-12-24 24.12.2024");
  EXPECT_EQ(run.out, "2024-12-24\t2460669\t1\t359\t52\t17\t250\t0\tHeiligabend\n");
  run = runLumo(kProgramDir, "days 2024-12-25 2024-12-24");
  EXPECT_EQ(run.exitCode, 1);
}

TEST(CalendarCommands, UnusableDefinitionFile) {
  TempDir dir;
  LumoRun run = runLumo(dir.path(), "easter 2024");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "Datei " + dir.path() + "G_KAL.GK3 nicht gefunden!\n");
  EXPECT_EQ(run.out, "");

  const std::string good = slurp(kProgramDir + "G_KAL.GK3");
  struct Case {
    std::string bytes;
    std::string message;
  };
  std::string wrongKind = good;
  // Only the kind letter changes; the rest of the file stays well formed.
  wrongKind[kKindOffset] = 'J';
  const Case cases[] = {
      {wrongKind, "Ung\xC3\xBCltige Kalender-Definitionsdatei (" + dir.path() + "G_KAL.GK3)!"},
      {good.substr(0, 20), "Fehler beim Lesen: " + dir.path() + "G_KAL.GK3"},
      {good.substr(0, good.size() - 3), "Fehler beim Lesen: " + dir.path() + "G_KAL.GK3"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // lumo starts.
    std::ofstream(dir.path() + "G_KAL.GK3", std::ios::binary) << c.bytes;
    run = runLumo(dir.path(), "month 1 2024");
    EXPECT_EQ(run.exitCode, 3);
    // Only the first line of the error output is compared.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
