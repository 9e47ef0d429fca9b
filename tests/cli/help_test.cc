// lumo's usage and version: on standard output with exit code 0, without
// touching a data directory, for the program and for every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// The command names of the "Befehle:" block of `lumo --help`.
std::vector<std::string> commandsOf(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream in(help);
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Befehle:") {
      inBlock = true;
    } else if (inBlock && line.empty()) {
      break;
    } else if (inBlock) {
      std::istringstream words(line);
      std::string name;
      words >> name;
      names.push_back(name);
    }
  }
  return names;
}

// No data directory: the default one would be made under this HOME.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "data").c_str(), 1);
    unsetenv("LUMORASK_DIR");
  }
  void TearDown() override {
    setenv("HOME", saved_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(std::filesystem::is_empty(home_.path())) << "a data directory was made";
  }

  TempDir home_;
  std::string saved_;
};

TEST_F(HelpTest, VersionIsTheProjectVersion) {
  const LumoRun run = runLumoCommand("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("lumo ") + LUMO_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(HelpTest, EveryCommandHasItsUsageInEachWayOfAsking) {
  const LumoRun program = runLumoCommand("--help");
  ASSERT_EQ(program.exitCode, 0);
  EXPECT_EQ(program.err, "");
  EXPECT_EQ(runLumoCommand("help").out, program.out);
  const std::vector<std::string> commands = commandsOf(program.out);
  for (const char* expected : {"add", "list", "search", "free", "areas", "departments", "hours"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;

  for (const std::string& name : commands) {
    const LumoRun asked = runLumoCommand("help " + name);
    EXPECT_EQ(asked.exitCode, 0) << name;
    EXPECT_EQ(asked.out.rfind("Aufruf: lumo [--dir VERZEICHNIS] " + name, 0), 0u)
        << name << ": " << asked.out;
    // --help wins over anything else on the line, even over a fault.
    const LumoRun after = runLumoCommand(name + " --bogus 1 2 3 --help");
    EXPECT_EQ(after.exitCode, 0) << name;
    EXPECT_EQ(after.out, asked.out) << name;
    EXPECT_EQ(after.err, "") << name;
  }

  const LumoRun unknown = runLumoCommand("help frob");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("Unbekannter Befehl: frob"), std::string::npos);
}

// The commands that take dates name the date forms, those that take rules
// the rule syntax, as the man page does; the others stay short.
TEST_F(HelpTest, CommandHelpShowsDateFormsAndRuleSyntaxWhereTaken) {
  const struct {
    const char* command;
    bool dates;
    bool rules;
  } cases[] = {{"add", true, true},     {"edit", true, true},     {"move", true, false},
               {"list", true, false},   {"days", true, false},    {"diff", true, false},
               {"plan", true, false},   {"preview", true, true},  {"describe", false, true},
               {"easter", false, false}, {"areas", false, false}};
  for (const auto& each : cases) {
    const LumoRun run = runLumoCommand(std::string("help ") + each.command);
    ASSERT_EQ(run.exitCode, 0) << each.command;
    const bool dates = run.out.find("24. Dezember 2024") != std::string::npos &&
                       run.out.find("2024-12-24") != std::string::npos;
    const bool rules = run.out.find("kind, p1, p2, p3, mode und count") != std::string::npos &&
                       run.out.find("holiday=NAME") != std::string::npos;
    EXPECT_EQ(dates, each.dates) << each.command << ": " << run.out;
    EXPECT_EQ(rules, each.rules) << each.command << ": " << run.out;
  }
}

TEST_F(HelpTest, NoCommandIsAUsageFault) {
  const LumoRun run = runLumoCommand("");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Aufruf: lumo"), std::string::npos);
}

}  // namespace
