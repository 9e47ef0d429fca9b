// lumo's long listings are written piece by piece: a search with more hits
// than it sorts in memory, and an export of the whole list, give what the
// list in pieces gives, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "views/text_search.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> containing(const std::vector<std::string>& all, const std::string& word) {
  std::vector<std::string> out;
  for (const std::string& line : all) {
    if (line.find(word) != std::string::npos) out.push_back(line);
  }
  return out;
}

class StreamingCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_EQ(runLumo(dir_->path(), "demo").exitCode, 0);
    ScriptedPrompts prompts;
    ScopedPrompts scope(prompts);
    auto store = AppointmentStore::open(dir_->path());
    ASSERT_NE(store, nullptr);
    store->leaveOutRunBackup();
    // More hits than a search sorts in memory, on days in scattered order,
    // some with the same day and time.
    for (int i = 0; i < 25000; ++i) {
      Appointment a = Appointment::makeNew(2461408 + (i * 7919) % 500, 0);
      a.record.startTime = static_cast<std::int16_t>(i % 3 == 0 ? -1 : 480 + 5 * (i % 7));
      a.record.duration = 5;
      // Every hundredth one the same: equal entries in many runs.
      a.record.setText(i % 100 == 0 ? std::string("Reihe gleich") : "Reihe " + std::to_string(i));
      if (i % 100 == 0) {
        a.record.date = 2461408;
        a.record.startTime = 600;
      }
      ASSERT_TRUE(store->addNew(&a));
    }
    ASSERT_TRUE(store->closeStore(false));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static TempDir* dir_;
};

TempDir* StreamingCommandsTest::dir_ = nullptr;

std::vector<std::string> recordColumn(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& row : rows) out.push_back(row.substr(0, row.find('\t')));
  return out;
}

// The store's own search, which the list window's search shows: equal
// entries in record order.
std::vector<std::string> storeSearch(const std::string& dir, const std::string& typed) {
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  auto store = AppointmentStore::openForReading(dir);
  EXPECT_NE(store, nullptr);
  AppointmentList list;
  EXPECT_TRUE(listByText(*store, list, compilePattern(typed, true), true));
  std::vector<std::string> records;
  for (const Appointment& a : list.entries()) records.push_back(std::to_string(a.recordNumber));
  return records;
}

TEST_F(StreamingCommandsTest, SearchGivesTheStoresHitsInItsOrder) {
  const LumoRun all = runLumo(dir_->path(), "list --all");
  ASSERT_EQ(all.exitCode, 0);
  const std::vector<std::string> listed = lines(all.out);
  // Every one a hit: sorted in runs on disk and merged.
  const LumoRun many = runLumo(dir_->path(), "search Reihe");
  ASSERT_EQ(many.exitCode, 0) << many.err;
  EXPECT_EQ(recordColumn(lines(many.out)), storeSearch(dir_->path(), "Reihe"));
  std::vector<std::string> sorted = lines(many.out), expected = containing(listed, "Reihe");
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  // A few: gathered and sorted in memory.
  const LumoRun few = runLumo(dir_->path(), "search 'Reihe 1234'");
  ASSERT_EQ(few.exitCode, 0) << few.err;
  EXPECT_EQ(lines(few.out), containing(listed, "Reihe 1234"));
  EXPECT_EQ(lines(few.out).size(), 11u);
  // JSON from the pieces is one array.
  const LumoRun json = runLumo(dir_->path(), "search --json Reihe");
  ASSERT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out.front(), '[');
  EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
}

TEST_F(StreamingCommandsTest, ExportOfTheWholeListIsWrittenWholeToFileAndPipe) {
  const std::string file = dir_->path() + "export.txt";
  const LumoRun toFile = runLumo(dir_->path(), "export --all '" + file + "'");
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  const LumoRun toPipe = runLumo(dir_->path(), "export --all -");
  ASSERT_EQ(toPipe.exitCode, 0);
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, toPipe.out);
  const std::size_t count = lines(runLumo(dir_->path(), "list --all").out).size();
  EXPECT_EQ(toFile.out, std::to_string(count) + "\n");
  EXPECT_EQ(lines(written).size(), count);
  // Where the file cannot be made nothing is written and the user is told.
  const LumoRun nowhere = runLumo(dir_->path(), "export --all '" + dir_->path() + "no/such/x.txt'");
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_FALSE(nowhere.err.empty());
  // The private form holds the same entries.
  const LumoRun block = runLumo(dir_->path(), "export --form lumorask --all '" + file + "'");
  ASSERT_EQ(block.exitCode, 0) << block.err;
  EXPECT_EQ(block.out, toFile.out);
}

}  // namespace
