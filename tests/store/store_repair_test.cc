// What a crash or a fault leaves behind is repaired from LUMO.TER: a
// rebuild cut short is never taken for a finished one, a record torn by a
// crash during an append is cut back at open, and whatever the checks of
// `lumo check` find that LUMO.TER can repair, a rebuild repairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/fault_file_system.h"
#include "store/byte_order.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every check `lumo check` makes of the store's files; the faults found.
std::vector<std::string> storeFaults(const std::string& dir) {
  std::vector<std::string> faults;
  checkRecordFile(dir + kDataFileName, 136, &faults);
  for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
    checkIndexFile(dir + name, 10, true, &faults);
  }
  if (!storeFilesAgree(dir)) faults.push_back("stamps or marker");
  if (faults.empty()) checkStoreKeys(dir, &faults);
  return faults;
}

std::multiset<std::string> listedTexts(AppointmentStore& store) {
  AppointmentList list;
  EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
  std::multiset<std::string> texts;
  for (const Appointment& a : list.entries()) texts.insert(a.record.textString());
  return texts;
}

void copyDirectory(const std::string& from, const std::string& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to + entry.path().filename().string(),
                  fs::copy_options::overwrite_existing);
  }
}

class StoreRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = AppointmentStore::open(dir_.path());
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 120; ++i) {
      Appointment a = makeAppointment(kMonday + i % 9, -1, 5, static_cast<std::int16_t>(1 + i % 4),
                                      "Termin " + std::to_string(i));
      ASSERT_TRUE(store->storeAppointment(a));
      texts_.insert(a.record.textString());
    }
    store->closeStore(false);
    ASSERT_TRUE(storeFaults(dir_.path()).empty());
  }

  void markInterrupted(const std::string& dir) {
    std::ofstream(dir + kIndexMarkerName).put('\n');
  }

  TempDir dir_;
  std::multiset<std::string> texts_;
  ScriptedPrompts prompts_;  // every retry question is declined
  ScopedPrompts scopedPrompts_{prompts_};
};

TEST_F(StoreRepairTest, ARebuildThatFailsIsDoneAgainAtTheNextOpen) {
  markInterrupted(dir_.path());
  {
    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    ScopedFileSystem scope(faults);
    // The area index cannot be made: the rebuild stops after the first two.
    faults.failAt(FaultFileSystem::Op::create, 3, kIoAccessDenied, 100);
    EXPECT_EQ(AppointmentStore::open(dir_.path()), nullptr);
  }
  EXPECT_FALSE(storeFilesAgree(dir_.path()));
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(listedTexts(*store), texts_);
  store->closeStore(false);
  EXPECT_TRUE(storeFaults(dir_.path()).empty());
}

// The rebuild at open cut after its n-th write, for every n: the next open
// lists every appointment, and afterwards the files check clean.
TEST_F(StoreRepairTest, ARebuildAtOpenCutAtAnyWriteIsFinishedByTheNextOpen) {
  markInterrupted(dir_.path());
  int total = 0;
  {
    TempDir copy;
    copyDirectory(dir_.path(), copy.path());
    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    ScopedFileSystem scope(faults);
    auto store = AppointmentStore::open(copy.path());
    ASSERT_NE(store, nullptr);
    store->closeStore(false);
    total = faults.writesDone();
  }
  ASSERT_GT(total, 3);
  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir copy;
    copyDirectory(dir_.path(), copy.path());
    {
      PosixFileSystem posix;
      FaultFileSystem faults(posix);
      ScopedFileSystem scope(faults);
      faults.stopWritesAfter(n);
      auto store = AppointmentStore::open(copy.path());
      if (store) store->closeStore(false);
    }
    auto store = AppointmentStore::open(copy.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(listedTexts(*store), texts_);
    store->closeStore(false);
    const std::vector<std::string> faults = storeFaults(copy.path());
    EXPECT_TRUE(faults.empty()) << faults.front();
    if (HasFailure()) break;
  }
}

TEST_F(StoreRepairTest, ARecordTornByACrashIsCutBackAtOpen) {
  const std::string data = dir_.path() + kDataFileName;
  const auto whole = fs::file_size(data);
  {
    std::ofstream out(data, std::ios::binary | std::ios::app);
    out << std::string(57, '\x11');
  }
  EXPECT_FALSE(storeFaults(dir_.path()).empty());
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(fs::file_size(data), whole);
  Appointment a = makeAppointment(kMonday, -1, 5, 1, "danach");
  ASSERT_TRUE(store->storeAppointment(a));
  EXPECT_EQ(a.recordNumber, static_cast<std::int32_t>(whole / 136));
  texts_.insert("danach");
  EXPECT_EQ(listedTexts(*store), texts_);
  store->closeStore(false);
  EXPECT_TRUE(storeFaults(dir_.path()).empty());
}

// Header damage of LUMO.TER that `check` reports; a rebuild repairs each.
struct HeaderDamage {
  const char* name;
  std::int32_t firstFree;  // -2: leave as it is
  std::int32_t freeCount;
  bool checkFinds;  // a list that lost records is still a sound list
};

class StoreHeaderRepairTest : public StoreRepairTest,
                              public ::testing::WithParamInterface<HeaderDamage> {};

TEST_P(StoreHeaderRepairTest, RebuildRepairsWhatCheckFinds) {
  {
    // Two records freed first, so that the list has something to lose.
    auto store = AppointmentStore::open(dir_.path());
    ASSERT_NE(store, nullptr);
    for (std::int32_t n : {7, 30}) {
      Appointment a;
      a.recordNumber = n;
      ASSERT_TRUE(store->readAppointment(&a));
      texts_.erase(texts_.find(a.record.textString()));
      a.deleteMark = 1;
      ASSERT_TRUE(store->storeAppointment(a));
    }
    store->closeStore(false);
  }
  const HeaderDamage damage = GetParam();
  const std::string data = dir_.path() + kDataFileName;
  const auto stamp = fs::last_write_time(data);
  {
    std::fstream file(dir_.path() + kDataFileName, std::ios::binary | std::ios::in | std::ios::out);
    std::uint8_t header[8];
    file.read(reinterpret_cast<char*>(header), 8);
    if (damage.firstFree != -2) storeInt32(header, damage.firstFree);
    storeInt32(header + 4, damage.freeCount);
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(header), 8);
  }
  fs::last_write_time(data, stamp);
  EXPECT_EQ(storeFaults(dir_.path()).empty(), !damage.checkFinds);
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->rebuildIndexes());
  EXPECT_EQ(listedTexts(*store), texts_);
  // Both freed records are handed out again before the file grows.
  std::set<std::int32_t> reused;
  for (int i = 0; i < 3; ++i) {
    Appointment a = makeAppointment(kMonday, -1, 5, 1, "neu");
    ASSERT_TRUE(store->storeAppointment(a));
    reused.insert(a.recordNumber);
  }
  EXPECT_EQ(reused.count(7) + reused.count(30), 2u);
  store->closeStore(false);
  const std::vector<std::string> faults = storeFaults(dir_.path());
  EXPECT_TRUE(faults.empty()) << faults.front();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, StoreHeaderRepairTest,
    ::testing::Values(HeaderDamage{"WrongCount", -2, 5, true},
                      HeaderDamage{"ListLost", -1, 0, false},
                      HeaderDamage{"LinkOutside", 5000, 2, true}),
    [](const ::testing::TestParamInfo<HeaderDamage>& info) { return info.param.name; });

}  // namespace
