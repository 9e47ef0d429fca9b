// Files in the shapes that Google, Outlook/Exchange, Apple, Thunderbird,
// Nextcloud and calcurse write (tests/ical/corpus/), each imported into an
// empty store and compared with the appointments computed for it on their
// own (with python3-icalendar and dateutil, by make_expected.py there, when
// the case was written). A case NAME.1.ics, NAME.2.ics, ... is imported
// step by step into one store: updates, cancellations, moved occurrences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_reader.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

const std::string kCorpus = LUMO_SOURCE_DIR "tests/ical/corpus/";

struct CorpusCase {
  std::string name;
  std::vector<std::string> steps;  // file names, in import order
};

void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.name; }

std::vector<CorpusCase> corpusCases() {
  std::map<std::string, std::vector<std::string>> byName;
  if (DIR* dir = opendir(kCorpus.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string file = entry->d_name;
      if (file.size() < 5 || file.compare(file.size() - 4, 4, ".ics") != 0) continue;
      byName[file.substr(0, file.find('.'))].push_back(file);
    }
    closedir(dir);
  }
  std::vector<CorpusCase> cases;
  for (auto& [name, steps] : byName) {
    std::sort(steps.begin(), steps.end());
    cases.push_back({name, steps});
  }
  return cases;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "YYYY-MM-DD HH:MM DURATION TEXT" of each stored appointment, sorted.
std::vector<std::string> storedLines(const std::string& dir) {
  const LumoRun run = runLumo(dir, "list --all --json");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  JsonValue list;
  std::string error;
  EXPECT_TRUE(readJson(run.out, &list, &error)) << error;
  std::vector<std::string> lines;
  for (const JsonValue& a : list.items) {
    const std::string start = a["start"].isNull() ? "--:--" : a["start"].text;
    lines.push_back(a["date"].text + " " + start + " " +
                    std::to_string(static_cast<int>(a["duration"].number)) + " " + a["text"].text);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class IcalCorpus : public ::testing::TestWithParam<CorpusCase> {
 protected:
  static void SetUpTestSuite() {
    // Master data once: the demo's areas (area 1 lasts 60 minutes) and
    // departments, without its appointments.
    masterData_ = new TempDir;
    ASSERT_EQ(std::system(("cp " LUMO_PROGRAM_DIR "G_KAL.GK3 '" + masterData_->path() + "'").c_str()),
              0);
    runLumo(masterData_->path(), "demo");
  }
  static void TearDownTestSuite() {
    delete masterData_;
    masterData_ = nullptr;
  }
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    for (const char* name : {"G_KAL.GK3", "LUMO.ABT", "LUMO.BER"}) {
      ASSERT_EQ(
          std::system(("cp '" + masterData_->path() + name + "' '" + store_.path() + "'").c_str()),
          0);
    }
  }
  void TearDown() override { unsetenv("TZ"); }

  static TempDir* masterData_;
  TempDir store_;
};

TempDir* IcalCorpus::masterData_ = nullptr;

TEST_P(IcalCorpus, StoresWhatTheFileMeans) {
  const CorpusCase& c = GetParam();
  std::istringstream expected(fileText(kCorpus + c.name + ".expected"));
  std::string line;
  ASSERT_TRUE(std::getline(expected, line)) << "no " << c.name << ".expected";
  int exitCode = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "exit %d", &exitCode), 1) << line;
  std::vector<std::string> want;
  while (std::getline(expected, line)) want.push_back(line);

  LumoRun run;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    run = runLumo(store_.path(), "import --form ics --area 1 --from 2027-01-01 --until 2027-12-31 '" +
                                     kCorpus + c.steps[i] + "'");
    if (i + 1 < c.steps.size()) {
      ASSERT_EQ(run.exitCode, 0) << c.steps[i] << "\n" << run.all();
    }
  }
  EXPECT_EQ(run.exitCode, exitCode) << run.all();
  EXPECT_EQ(storedLines(store_.path()), want) << run.all();
}

INSTANTIATE_TEST_SUITE_P(Producers, IcalCorpus, ::testing::ValuesIn(corpusCases()),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) {
                           return info.param.name;
                         });

// The corpus is there and large enough to stand for the producers.
TEST(IcalCorpusFiles, HoldAtLeastThirtyCases) { EXPECT_GE(corpusCases().size(), 30u); }

}  // namespace
