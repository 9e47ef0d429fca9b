// lumo's argument parsing: an option no command knows, and a --dir without
// a directory, are refused before the command runs, so that a mistyped
// command line cannot quietly fall back to a default and change data files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

struct LumoRun {
  int exitCode;
  std::string output;  // stdout and stderr
};

LumoRun lumo(const std::string& dir, const std::string& arguments) {
  const std::string command = std::string(LUMO_CLI) + " --dir '" + dir + "' " + arguments + " 2>&1";
  LumoRun run{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

TEST(CommandLineTest, UnknownOptionIsRefusedAndChangesNothing) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(lumo(dir.path(), "add --date 2024-06-03 --area 1 --text Erster").exitCode, 0);
  const LumoRun before = lumo(dir.path(), "list --all");
  ASSERT_EQ(before.exitCode, 0);
  ASSERT_EQ(lineCount(before.output), 1u);

  struct Case {
    const char* arguments;
    const char* named;
  };
  const Case cases[] = {
      {"add --dat 2024-06-04 --area 1 --text Zweiter", "--dat"},
      {"add --date 2024-06-04 --area 1 --txt Zweiter", "--txt"},
      {"add --date=2024-06-04 --area 1 --bereich=1 --text Zweiter", "--bereich=1"},
      {"add --date 2024-06-04 --area 1 --text Zweiter --dir /nonexistent", "--dir"},
      {"delete 1 --force", "--force"},
      {"list --wek --date 2024-06-03", "--wek"},
  };
  for (const Case& c : cases) {
    const LumoRun run = lumo(dir.path(), c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments;
    EXPECT_NE(run.output.find(std::string("Unbekannte Option: ") + c.named), std::string::npos)
        << c.arguments << ": " << run.output;
  }
  EXPECT_EQ(lumo(dir.path(), "list --all").output, before.output);

  // The known options in both spellings still reach the command.
  EXPECT_EQ(lumo(dir.path(), "add --date=2024-06-04 --area=1 --text=Zweiter").exitCode, 0);
  EXPECT_EQ(lineCount(lumo(dir.path(), "list --all").output), 2u);
}

TEST(CommandLineTest, EmptyOrMissingDirectoryIsRefused) {
  for (const char* arguments : {"--dir '' hours", "--dir"}) {
    const std::string command = std::string(LUMO_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << arguments;
    EXPECT_NE(output.find("Option ohne Wert: --dir"), std::string::npos) << arguments << ": " << output;
  }
}

}  // namespace
