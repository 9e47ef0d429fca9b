// lumo's rule argument: every key of "key=value,..." must be one the rule
// knows, so that a misspelt key cannot leave its default in the rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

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
    const LumoRun run = runLumo(dir.path(), std::string("describe --rule '") + c.rule + "'");
    EXPECT_EQ(run.exitCode, c.exitCode) << c.rule << ": " << run.all();
    if (c.exitCode != 0) {
      EXPECT_NE(run.all().find(std::string("ung\xC3\xBCltig: ") + c.rule), std::string::npos)
          << c.rule << ": " << run.all();
    }
  }
}

}  // namespace
