// lumo's rule argument: every key of "key=value,..." must be one the rule
// knows, so that a misspelt key cannot leave its default in the rule.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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

TEST(RuleArgumentTest, UnknownKeyIsRefused) {
  TempDir dir;
  struct Case {
    const char* rule;
    int exitCode;
  };
  const Case cases[] = {
      {"kind=2,p1=1,count=3", 0},
      {"kind=2,p1=1,cont=3", 1},  // would describe an unlimited rule
      {"kind=1,bogus=3", 1},
      {"Kind=1", 1},
      {"kind=0,x=1", 1},
  };
  for (const Case& c : cases) {
    const LumoRun run = lumo(dir.path(), std::string("describe --rule '") + c.rule + "'");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.rule << ": " << run.output;
    if (c.exitCode != 0) {
      EXPECT_NE(run.output.find(std::string("ung\xC3\xBCltig: ") + c.rule), std::string::npos)
          << c.rule << ": " << run.output;
    }
  }
}

}  // namespace
