// Packing: renumbering with the bytes kept, the cases that end early, and a
// failure that leaves the old files as they were.
#include <gtest/gtest.h>

#include "common/fault_file_system.h"
#include "store/packing.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"
#include "store_test_support.h"

namespace {

class PackingTest : public StoreFixture {
 protected:
  // Records 1..5 ("T1".."T5", T3 with an umlaut), 2 and 4 deleted.
  void fillWithHoles() {
    for (int i = 1; i <= 5; ++i) {
      std::string text = "T" + std::to_string(i);
      if (i == 3) text += " \xDC";  // stored as OEM 0x9A
      numbers_.push_back(add(makeAppointment(kMonday + i, 480, 30, 1, text)));
    }
    for (int i : {2, 4}) {
      Appointment a;
      a.recordNumber = numbers_[i - 1];
      ASSERT_TRUE(store_->readAppointment(&a));
      a.deleteMark = 1;
      ASSERT_TRUE(store_->storeAppointment(a));
    }
    store_->acceptChanges();
  }
  std::vector<std::uint8_t> record(const std::vector<std::uint8_t>& file, int n) {
    return std::vector<std::uint8_t>(file.begin() + 136 * n, file.begin() + 136 * (n + 1));
  }
  void expectSoundFiles() {
    std::vector<std::string> faults;
    EXPECT_TRUE(checkRecordFile(path(kDataFileName), 136, &faults));
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      EXPECT_TRUE(checkIndexFile(path(name), 10, true, &faults));
    }
    EXPECT_TRUE(checkStoreKeys(dir_.path(), &faults));
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
  std::vector<std::int32_t> numbers_;
};

TEST_F(PackingTest, RecordsInUseAreRenumberedWithTheirBytes) {
  fillWithHoles();
  const std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));
  int viewsClosed = 0;
  prompts_.answer(MessageResult::yes);
  EXPECT_EQ(packStore(*store_, [&] { ++viewsClosed; }), PackResult::packed);
  EXPECT_EQ(viewsClosed, 1);
  EXPECT_FALSE(store_->dirty());

  const std::vector<std::uint8_t> after = fileBytes(path(kDataFileName));
  ASSERT_EQ(after.size(), 4u * 136);
  EXPECT_EQ(int32At(after, 0), -1);
  EXPECT_EQ(int32At(after, 4), 0);
  EXPECT_EQ(record(after, 1), record(before, 1));
  EXPECT_EQ(record(after, 2), record(before, 3));
  EXPECT_EQ(record(after, 3), record(before, 5));
  EXPECT_EQ(after[2 * 136 + 12], 0x9A);

  EXPECT_EQ(allTexts(), (std::vector<std::string>{"T1", "T3 \xDC", "T5"}));
  store_->closeStore(false);
  expectSoundFiles();
  EXPECT_TRUE(storeFilesAgree(dir_.path()));
}

TEST_F(PackingTest, NothingToPackOrNoBackupLeavesEverything) {
  add(makeAppointment(kMonday, 480, 30, 1, "eins"));
  std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));
  EXPECT_EQ(packStore(*store_, {}), PackResult::notNeeded);
  EXPECT_EQ(prompts_.shown().back().text, "Packen nicht erforderlich!");
  EXPECT_EQ(fileBytes(path(kDataFileName)), before);

  fillWithHoles();
  before = fileBytes(path(kDataFileName));
  int viewsClosed = 0;
  prompts_.answer(MessageResult::no);
  EXPECT_EQ(packStore(*store_, [&] { ++viewsClosed; }), PackResult::declined);
  EXPECT_EQ(viewsClosed, 0);
  EXPECT_EQ(fileBytes(path(kDataFileName)), before);
}

// Any write of the packed files that fails leaves the old files whole and
// the store usable.
TEST_F(PackingTest, AFailureLeavesTheOldFiles) {
  fillWithHoles();
  store_->closeStore(false);
  openStore();
  const std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));
  const std::vector<std::uint8_t> dateIndex = fileBytes(path(kDateIndexName));

  // One fault file system for the whole test: the indexes that a failed
  // pack opens again are opened through it, and the store keeps using them
  // after the loop.
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    faults.reset();
    ScopedFileSystem scope(faults);
    // The first write is the closing of the old indexes, which must work;
    // the packed file's writes come after it.
    faults.failAt(FaultFileSystem::Op::write, failing + 3, kIoWriteFault, 1000);
    prompts_.answer(MessageResult::yes);
    EXPECT_EQ(packStore(*store_, {}), PackResult::failed);
    // Only the temporary copies failed: no reason to send the user to the
    // backups.
    EXPECT_EQ(prompts_.shown().back().text,
              "Packen nicht m\xF6glich - die Dateien sind unver\xE4ndert.");
    EXPECT_EQ(prompts_.shown().back().icon, MessageIcon::exclamation);
  }
  faults.reset();
  EXPECT_EQ(fileBytes(path(kDataFileName)), before);
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"T1", "T3 \xDC", "T5"}));
  store_->closeStore(false);
  EXPECT_EQ(fileBytes(path(kDateIndexName)), dateIndex);
  expectSoundFiles();
}

// The renames are the first change to the store's files: a failure at the
// first leaves everything as it was and says so; one after it points to the
// backups, and the store still opens whole.
TEST_F(PackingTest, OnlyAFailureAfterAChangePointsToTheBackups) {
  fillWithHoles();
  store_->closeStore(false);
  openStore();
  const std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  struct Case {
    int failingRename;
    const char* message;
  };
  const Case cases[] = {
      {1, "Packen nicht m\xF6glich - die Dateien sind unver\xE4ndert."},
      {2, "Sorry - hoffentlich haben Sie Sicherungskopien!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingRename);
    faults.reset();
    ScopedFileSystem scope(faults);
    faults.failAt(FaultFileSystem::Op::rename, c.failingRename, kIoAccessDenied, 1000);
    prompts_.answer(MessageResult::yes);
    EXPECT_EQ(packStore(*store_, {}), PackResult::failed);
    EXPECT_EQ(prompts_.shown().back().text, c.message);
    if (c.failingRename == 1) {
      EXPECT_EQ(fileBytes(path(kDataFileName)), before);
    }
  }
  faults.reset();
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"T1", "T3 \xDC", "T5"}));
  store_->closeStore(false);
  expectSoundFiles();
}

}  // namespace
