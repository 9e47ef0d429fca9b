// lumo's argument parsing: an option no command knows, and a --dir without
// a directory, are refused before the command runs, so that a mistyped
// command line cannot quietly fall back to a default and change data files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

TEST(CommandLineTest, UnknownOptionIsRefusedAndChangesNothing) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "areas add Raum --department 0").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --area 0 --text Erster").exitCode, 0);
  const LumoRun before = runLumo(dir.path(), "list --all");
  ASSERT_EQ(before.exitCode, 0);
  ASSERT_EQ(lineCount(before.all()), 1u);

  struct Case {
    const char* arguments;
    const char* named;
  };
  const Case cases[] = {
      {"add --dat 2024-06-04 --area 0 --text Zweiter", "--dat"},
      {"add --date 2024-06-04 --area 0 --txt Zweiter", "--txt"},
      {"add --date=2024-06-04 --area 0 --bereich=1 --text Zweiter", "--bereich=1"},
      {"add --date 2024-06-04 --area 0 --text Zweiter --dir /nonexistent", "--dir"},
      {"delete 1 --force", "--force"},
      {"list --wek --date 2024-06-03", "--wek"},
  };
  for (const Case& c : cases) {
    const LumoRun run = runLumo(dir.path(), c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments;
    EXPECT_NE(run.all().find(std::string("Unbekannte Option: ") + c.named), std::string::npos)
        << c.arguments << ": " << run.all();
  }
  EXPECT_EQ(runLumo(dir.path(), "list --all").all(), before.all());

  // The known options in both spellings still reach the command.
  EXPECT_EQ(runLumo(dir.path(), "add --date=2024-06-04 --area=0 --text=Zweiter").exitCode, 0);
  EXPECT_EQ(lineCount(runLumo(dir.path(), "list --all").all()), 2u);
}

TEST(CommandLineTest, EmptyOrMissingDirectoryIsRefused) {
  for (const char* arguments : {"--dir '' hours", "--dir"}) {
    const LumoRun run = runLumoCommand(arguments);
    const std::string output = run.all();
    EXPECT_EQ(run.exitCode, 1) << arguments;
    EXPECT_NE(output.find("Option ohne Wert: --dir"), std::string::npos) << arguments << ": " << output;
  }
}

}  // namespace
