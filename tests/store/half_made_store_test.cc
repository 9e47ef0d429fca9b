// A store whose making was cut short is never a dead store: the first add
// into a folder without LUMO.TER, cut after its n-th write for every n,
// leaves a folder that the next open takes (readers and writers alike);
// a LUMO.TER shorter than its header is made again. The clean-up of
// leftovers removes only the program's own temporary files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/fault_file_system.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> textsOf(AppointmentStore& store) {
  AppointmentList list;
  EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
  std::vector<std::string> texts;
  for (const Appointment& a : list.entries()) texts.push_back(a.record.textString());
  return texts;
}

// The next program's view of the folder: a reader lists, a writer opens and
// stores, and the files are sound afterwards.
void expectUsable(const std::string& dir, int cut) {
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  {
    auto reader = AppointmentStore::openForReading(dir);
    ASSERT_NE(reader, nullptr) << "cut " << cut;
    const std::vector<std::string> texts = textsOf(*reader);
    EXPECT_TRUE(texts.empty() || texts == std::vector<std::string>{"erster"}) << "cut " << cut;
  }
  auto store = AppointmentStore::open(dir);
  ASSERT_NE(store, nullptr) << "cut " << cut;
  Appointment a = makeAppointment(kMonday + 1, -1, 5, 0, "danach");
  ASSERT_TRUE(store->storeAppointment(a)) << "cut " << cut;
  ASSERT_TRUE(store->closeStore(false));
  store.reset();
  std::vector<std::string> faults;
  EXPECT_TRUE(checkRecordFile(dir + kDataFileName, AppointmentRecord::kSize, &faults))
      << "cut " << cut << ": " << (faults.empty() ? "" : faults[0]);
  for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
    EXPECT_TRUE(checkIndexFile(dir + name, 10, true, &faults)) << "cut " << cut << " " << name;
  }
  EXPECT_TRUE(checkStoreKeys(dir, &faults)) << "cut " << cut;
  EXPECT_TRUE(storeFilesAgree(dir)) << "cut " << cut;
  EXPECT_TRUE(temporaryFilesIn(dir).empty()) << "cut " << cut;
  EXPECT_TRUE(prompts.shown().empty()) << "cut " << cut << ": " << prompts.shown()[0].text;
}

TEST(HalfMadeStore, TheFirstAddCutAfterAnyWriteLeavesAFolderTheNextOpenTakes) {
  int cuts = 0;
  for (int n = 0;; ++n) {
    TempDir dir;
    bool completed = false;
    {
      PosixFileSystem posix;
      FaultFileSystem faults(posix);
      ScopedFileSystem scope(faults);
      ScriptedPrompts prompts;  // every retry declined
      ScopedPrompts scopedPrompts(prompts);
      faults.stopWritesAfter(n);
      auto store = AppointmentStore::open(dir.path());
      if (store) {
        Appointment a = makeAppointment(kMonday, 600, 30, 0, "erster");
        store->storeAppointment(a);
        store->closeStore(false);
      }
      store.reset();
      completed = !faults.stopped();
    }
    expectUsable(dir.path(), n);
    if (HasFatalFailure()) return;
    ++cuts;
    if (completed) break;
  }
  EXPECT_GT(cuts, 5);
}

class ShortDataFile : public ::testing::TestWithParam<int> {};

TEST_P(ShortDataFile, IsTakenAsEmptyAndMadeAgain) {
  TempDir dir;
  {
    std::ofstream out(dir.path() + kDataFileName, std::ios::binary);
    out << std::string(static_cast<std::size_t>(GetParam()), '\0');
  }
  ASSERT_TRUE(dataFileHoldsNoHeader(dir.path()));
  expectUsable(dir.path(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortDataFile, ::testing::Values(0, 1, 52, 135));

TEST(CrashLeftovers, OnlyTheProgramsOwnTemporaryFilesAreRemoved) {
  TempDir dir;
  TempDir linked;
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  {
    auto store = AppointmentStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    Appointment a = makeAppointment(kMonday, -1, 5, 0, "eins");
    ASSERT_TRUE(store->storeAppointment(a));
  }
  // LUMO.TER lives elsewhere, behind a link.
  fs::rename(dir.path() + kDataFileName, linked.path() + "termine");
  fs::create_symlink(linked.path() + "termine", dir.path() + kDataFileName);
  const std::vector<std::string> users = {"WG2024AB", "WGRECHNG", "WGabc123.txt", "WG123456.lumo"};
  const std::vector<std::string> ours = {"WGab12CD.lumo-tmp", "WG000000.lumo-tmp"};
  for (const std::string& folder : {dir.path(), linked.path()}) {
    for (const auto* names : {&users, &ours}) {
      for (const std::string& name : *names) std::ofstream(folder + name) << "x";
    }
  }
  auto store = AppointmentStore::open(dir.path());
  ASSERT_NE(store, nullptr);
  for (const std::string& folder : {dir.path(), linked.path()}) {
    for (const std::string& name : users) EXPECT_TRUE(fs::exists(folder + name)) << folder + name;
    for (const std::string& name : ours) EXPECT_FALSE(fs::exists(folder + name)) << folder + name;
  }
  EXPECT_EQ(textsOf(*store), std::vector<std::string>{"eins"});
}

TEST(ReadOnlyFolder, AWriterSaysTheFolderCannotBeWritten) {
  // The lock file of a folder this user may only read cannot be opened for
  // writing; no other program holds anything.
  class ReadOnlyLocks : public FaultFileSystem {
   public:
    using FaultFileSystem::FaultFileSystem;
    IoCode lockSlot(const std::string&, int, bool exclusive, bool, std::unique_ptr<FileLock>*,
                    long* holder) override {
      if (holder) *holder = 0;
      return exclusive ? kIoWriteProtected : kIoFileNotFound;
    }
  };
  TempDir dir;
  PosixFileSystem posix;
  ReadOnlyLocks files(posix);
  ScopedFileSystem scope(files);
  ScriptedPrompts prompts;
  ScopedPrompts scopedPrompts(prompts);
  StoreOpenFailure failure = StoreOpenFailure::none;
  EXPECT_EQ(AppointmentStore::open(dir.path(), &failure), nullptr);
  EXPECT_EQ(failure, StoreOpenFailure::readOnlyFolder);
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_NE(prompts.shown()[0].text.find("kann nicht geschrieben werden"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() + kDataFileName));
}

}  // namespace
