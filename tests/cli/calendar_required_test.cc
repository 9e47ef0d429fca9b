// Without the calendar definition nothing is written: every command that
// needs the calendar's holidays stops with exit code 3 before it touches
// the store. `lumo demo DIR` makes a directory the desktop program starts
// on, with the shipped calendar and help file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> stateOf(const std::string& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    struct stat st;
    ::stat(entry.path().c_str(), &st);
    state[entry.path().filename().string()] =
        std::to_string(st.st_mtim.tv_nsec) + ":" + bytes.str();
  }
  return state;
}

TEST(CalendarRequired, NoCommandTouchesTheStoreWithoutTheCalendar) {
  TempDir dir;
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  fs::remove(dir.path() + "G_KAL.GK3");
  const auto before = stateOf(dir.path());
  for (const char* command :
       {"plan --until 2030-12-31", "add --date 2024-12-26 --area 1 --text Feiertag",
        "list --all", "free --date 2024-12-23 --duration 30 --area 1", "preview 5",
        "import --date 2024-12-26 --area 1 --department 1 -", "export --all -"}) {
    const LumoRun run = runLumo(dir.path(), std::string(command) + " </dev/null");
    EXPECT_EQ(run.exitCode, 3) << command << ": " << run.all();
    EXPECT_NE(run.err.find("G_KAL.GK3"), std::string::npos) << command << ": " << run.err;
  }
  EXPECT_EQ(stateOf(dir.path()), before);
}

TEST(CalendarRequired, DemoMakesADirectoryWithTheShippedFiles) {
  TempDir parent;
  const std::string dir = parent.path() + "neu/buero/";
  const LumoRun demo = runLumoCommand("demo '" + dir + "'");
  ASSERT_EQ(demo.exitCode, 0) << demo.all();
  EXPECT_TRUE(fs::is_regular_file(dir + "G_KAL.GK3"));
  EXPECT_TRUE(fs::is_regular_file(dir + "LumoRask.HLP"));
  EXPECT_EQ(runLumo(dir, "check").exitCode, 0);
  EXPECT_GT(runLumo(dir, "list --all").out.size(), 1000u);
}

}  // namespace
