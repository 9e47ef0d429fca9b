// The run's backup: the first change keeps only what it overwrites, "Nein"
// puts LUMO.TER back byte for byte, LUMO.TE~ is whole after the run, and a
// crash at any write of the first change or of the undo leaves the old or
// the new store, never a mixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/fault_file_system.h"
#include "store/before_image_file.h"
#include "store/packing.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;

// Every appointment by record number, with its stored bytes that matter.
using Contents = std::map<std::int32_t, std::string>;

Contents contentsOf(AppointmentStore& store) {
  Contents contents;
  EXPECT_TRUE(store.forEachRecord([&](const Appointment& a) {
    const AppointmentRecord& r = a.record;
    contents[a.recordNumber] = r.textString() + "|" + std::to_string(r.date) + "|" +
                               std::to_string(r.startTime) + "|" + std::to_string(r.duration);
    return true;
  }));
  AppointmentList list;
  EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
  EXPECT_EQ(static_cast<std::size_t>(list.count()), contents.size()) << "indexes and records";
  return contents;
}

void copyDirectory(const std::string& from, const std::string& to) {
  PosixFileSystem posix;
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string target = to + entry.path().filename().string();
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    std::int64_t stamp = 0;
    ASSERT_EQ(posix.stamp(entry.path().string(), &stamp), kIoOk);
    ASSERT_EQ(posix.setStamp(target, stamp), kIoOk);
  }
}

// The changes of one run: an edit, two deletes (free list and header), two
// new appointments (one in a freed record, one behind the end).
void changeTheRun(AppointmentStore& store) {
  Appointment edited = makeAppointment(kMonday + 1, 1200, 30, 1, "geändert");
  edited.recordNumber = 3;
  EXPECT_TRUE(store.storeAppointment(edited));
  for (std::int32_t number : {5, 7}) {
    Appointment gone;
    gone.recordNumber = number;
    EXPECT_TRUE(store.readAppointment(&gone));
    gone.deleteMark = 1;
    EXPECT_TRUE(store.storeAppointment(gone));
    if (number != 5) continue;
    for (const char* text : {"neu eins", "neu zwei"}) {
      Appointment fresh = makeAppointment(kMonday + 2, -1, 5, 2, text);
      EXPECT_TRUE(store.storeAppointment(fresh));
    }
  }
}

void expectSoundFiles(const std::string& dir) {
  std::vector<std::string> faults;
  EXPECT_TRUE(checkRecordFile(dir + kDataFileName, 136, &faults));
  for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName})
    EXPECT_TRUE(checkIndexFile(dir + name, 10, true, &faults));
  EXPECT_TRUE(checkStoreKeys(dir, &faults));
  if (!faults.empty()) ADD_FAILURE() << faults.front();
}

class RunBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedFileSystem scope(posix_);
    auto store = AppointmentStore::open(base_.path());
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 40; ++i) {
      Appointment a = makeAppointment(kMonday + i % 5, static_cast<std::int16_t>(420 + 5 * i), 5,
                                      static_cast<std::int16_t>(1 + i % 3),
                                      "Termin " + std::to_string(i));
      ASSERT_TRUE(store->storeAppointment(a));
    }
    ASSERT_TRUE(store->closeStore(false));
    store.reset();
    oldBytes_ = fileBytes(base_.path() + kDataFileName);
    earlierBackup_ = fileBytes(base_.path() + kBackupFileName);
    ASSERT_NE(oldBytes_, earlierBackup_);
    store = AppointmentStore::open(base_.path());
    oldContents_ = contentsOf(*store);
    store->closeStore(false);
  }

  // Opens `dir` again with the real files and answers what a crash left.
  Contents reopen(const std::string& dir, std::vector<std::uint8_t>* bytesAfterOpen = nullptr) {
    ScopedFileSystem scope(posix_);
    auto store = AppointmentStore::open(dir);
    EXPECT_NE(store, nullptr);
    if (!store) return {};
    if (bytesAfterOpen) *bytesAfterOpen = fileBytes(dir + kDataFileName);
    const Contents contents = contentsOf(*store);
    EXPECT_TRUE(store->closeStore(false));
    return contents;
  }

  TempDir base_;
  PosixFileSystem posix_;
  ScriptedPrompts prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
  std::vector<std::uint8_t> oldBytes_;
  std::vector<std::uint8_t> earlierBackup_;
  Contents oldContents_;
};

TEST_F(RunBackupTest, NoPutsTheFileBackByteForByteAndTheBackupIsWhole) {
  ScopedFileSystem scope(posix_);
  auto store = AppointmentStore::open(base_.path());
  ASSERT_NE(store, nullptr);
  changeTheRun(*store);
  // Only the records the run wrote are kept: header, records 3, 5 and 7.
  EXPECT_EQ(fs::file_size(base_.path() + kBeforeImageFileName), 32u + 4 * (4 + 136 + 4));
  prompts_.answer(MessageResult::no);
  ASSERT_TRUE(store->closeStore(true));
  EXPECT_EQ(fileBytes(base_.path() + kDataFileName), oldBytes_);
  EXPECT_EQ(fileBytes(base_.path() + kBackupFileName), oldBytes_);
  EXPECT_FALSE(fs::exists(base_.path() + kBeforeImageFileName));
  EXPECT_TRUE(storeFilesAgree(base_.path()));
  expectSoundFiles(base_.path());
}

// A file system that clones: LUMO.TE~ is whole from the first change on and
// no before-image file is written.
struct CloningFileSystem : PosixFileSystem {
  IoCode cloneFile(const std::string& from, const std::string& to) override {
    ++clones;
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return error ? kIoWriteFault : kIoOk;
  }
  int clones = 0;
};

TEST_F(RunBackupTest, WhereTheFileSystemClonesTheBackupIsWholeAtOnce) {
  CloningFileSystem cloning;
  ScopedFileSystem scope(cloning);
  auto store = AppointmentStore::open(base_.path());
  ASSERT_NE(store, nullptr);
  changeTheRun(*store);
  EXPECT_EQ(cloning.clones, 1);
  EXPECT_FALSE(fs::exists(base_.path() + kBeforeImageFileName));
  EXPECT_EQ(fileBytes(base_.path() + kBackupFileName), oldBytes_);
  prompts_.answer(MessageResult::no);
  ASSERT_TRUE(store->closeStore(true));
  EXPECT_EQ(fileBytes(base_.path() + kDataFileName), oldBytes_);
  expectSoundFiles(base_.path());
}

TEST_F(RunBackupTest, PackingInTheRunKeepsTheUndo) {
  ScopedFileSystem scope(posix_);
  auto store = AppointmentStore::open(base_.path());
  ASSERT_NE(store, nullptr);
  prompts_.answer(MessageResult::yes);  // "Haben Sie die Datensicherung durchgeführt?"
  changeTheRun(*store);
  ASSERT_EQ(packStore(*store, {}), PackResult::packed);
  EXPECT_EQ(fileBytes(base_.path() + kBackupFileName), oldBytes_);
  prompts_.answer(MessageResult::no);
  ASSERT_TRUE(store->closeStore(true));
  EXPECT_EQ(fileBytes(base_.path() + kDataFileName), oldBytes_);
}

TEST_F(RunBackupTest, ADamagedBeforeImageFileChangesNothingAndIsTold) {
  {
    FaultFileSystem faults(posix_);
    ScopedFileSystem scope(faults);
    auto store = AppointmentStore::open(base_.path());
    changeTheRun(*store);
    faults.stopWritesAfter(0);  // the program ends here without closing
  }
  std::vector<std::uint8_t> images = fileBytes(base_.path() + kBeforeImageFileName);
  ASSERT_GT(images.size(), 32u + 2 * 144u);
  images[32 + 144 + 10] ^= 0xFF;  // inside the second of three entries
  writeFileBytes(base_.path() + kBeforeImageFileName, images);
  const std::vector<std::uint8_t> changed = fileBytes(base_.path() + kDataFileName);
  prompts_.clear();
  reopen(base_.path());
  EXPECT_EQ(fileBytes(base_.path() + kDataFileName), changed);
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_NE(prompts_.shown().back().text.find("besch"), std::string::npos);
  EXPECT_EQ(fileBytes(base_.path() + kBackupFileName), earlierBackup_);
  EXPECT_FALSE(fs::exists(base_.path() + kBeforeImageFileName));
}

TEST(BeforeImagePlayback, AnEntryCutShortAtTheEndIsPassedOver) {
  TempDir dir;
  PosixFileSystem posix;
  ScopedFileSystem scope(posix);
  const std::string dataName = dir.path() + "DATA";
  std::vector<std::uint8_t> data(136 * 4);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 136 + 1);
  writeFileBytes(dataName, data);
  std::unique_ptr<File> file;
  ASSERT_EQ(posix.open(dataName, OpenMode::readWrite, &file), kIoOk);
  BeforeImageFile images;
  ASSERT_EQ(images.begin(dir.path() + kBeforeImageFileName, dataName, *file, 136), kIoOk);
  ASSERT_EQ(images.beforeWrite(*file, 2, 1), kIoOk);
  ASSERT_EQ(images.beforeWrite(*file, 2, 3), kIoOk);  // 2 kept already, 4 beyond the end
  images.close();
  std::vector<std::uint8_t> changed(136 * 6, 0xEE);
  ASSERT_EQ(file->writeAt(0, changed.data(), changed.size()), kIoOk);

  // The third entry was being written when the program stopped.
  std::vector<std::uint8_t> kept = fileBytes(dir.path() + kBeforeImageFileName);
  ASSERT_EQ(kept.size(), 32u + 3 * 144u);
  kept.resize(kept.size() - 100);
  writeFileBytes(dir.path() + kBeforeImageFileName, kept);
  std::unique_ptr<File> imageFile;
  ASSERT_EQ(posix.open(dir.path() + kBeforeImageFileName, OpenMode::read, &imageFile), kIoOk);
  ASSERT_EQ(playBackBeforeImages(*imageFile, *file), kIoOk);
  file->close();
  // Record 1 was never kept (nor written, had the guard been in place);
  // record 3 lost its entry.
  std::vector<std::uint8_t> expected = data;
  std::fill(expected.begin() + 136, expected.begin() + 2 * 136, 0xEE);
  std::fill(expected.begin() + 3 * 136, expected.end(), 0xEE);
  EXPECT_EQ(fileBytes(dataName), expected);
}

// The write-stop sweep of the first change: after every number of writes
// that reach the disk, the next start finds the old or the new store, and
// LUMO.TE~ is the old file (or, before the run's backup was begun, the
// earlier one, with the store unchanged).
TEST_F(RunBackupTest, ACrashAtAnyWriteOfTheFirstChangeLeavesTheOldOrTheNewStore) {
  Contents newContents;
  int total = 0;
  {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(base_.path(), dir.path()));
    FaultFileSystem faults(posix_);
    ScopedFileSystem scope(faults);
    auto store = AppointmentStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    const int start = faults.writesDone();
    Appointment edited = makeAppointment(kMonday + 1, 1200, 30, 1, "geändert");
    edited.recordNumber = 3;
    ASSERT_TRUE(store->storeAppointment(edited));
    total = faults.writesDone() - start;
    newContents = contentsOf(*store);
    faults.stopWritesAfter(0);
  }
  ASSERT_GT(total, 3);
  ASSERT_NE(newContents, oldContents_);

  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(base_.path(), dir.path()));
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      auto store = AppointmentStore::open(dir.path());
      ASSERT_NE(store, nullptr);
      faults.stopWritesAfter(n);
      Appointment edited = makeAppointment(kMonday + 1, 1200, 30, 1, "geändert");
      edited.recordNumber = 3;
      store->storeAppointment(edited);
      faults.stopWritesAfter(0);  // the program ends here
    }
    const Contents recovered = reopen(dir.path());
    const std::vector<std::uint8_t> backup = fileBytes(dir.path() + kBackupFileName);
    if (recovered == oldContents_) {
      EXPECT_TRUE(backup == oldBytes_ || backup == earlierBackup_);
    } else {
      EXPECT_EQ(recovered, newContents);
      EXPECT_EQ(backup, oldBytes_);
    }
    EXPECT_FALSE(fs::exists(dir.path() + kBeforeImageFileName));
    expectSoundFiles(dir.path());
  }
}

// The write-stop sweep of "Nein": the undo is either not yet decided on disk
// (the changes stay, LUMO.TE~ is the old file) or it is finished, at the
// latest by the next start: LUMO.TER is the old file byte for byte.
TEST_F(RunBackupTest, ACrashAtAnyWriteOfTheUndoLeavesTheOldOrTheNewStore) {
  Contents newContents;
  int total = 0;
  for (int n = -1; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(base_.path(), dir.path()));
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      auto store = AppointmentStore::open(dir.path());
      ASSERT_NE(store, nullptr);
      changeTheRun(*store);
      if (n < 0) newContents = contentsOf(*store);
      const int start = faults.writesDone();
      if (n >= 0) faults.stopWritesAfter(n);
      prompts_.answer(MessageResult::no);
      store->closeStore(true);
      if (n < 0) total = faults.writesDone() - start;
      faults.stopWritesAfter(0);
    }
    std::vector<std::uint8_t> afterOpen;
    const Contents recovered = reopen(dir.path(), &afterOpen);
    if (n < 0) {
      ASSERT_GT(total, 3);
      EXPECT_EQ(afterOpen, oldBytes_);
      continue;
    }
    if (recovered == oldContents_) {
      EXPECT_EQ(afterOpen, oldBytes_);
    } else {
      EXPECT_EQ(recovered, newContents);
    }
    EXPECT_EQ(fileBytes(dir.path() + kBackupFileName), oldBytes_);
    EXPECT_FALSE(fs::exists(dir.path() + kBeforeImageFileName));
    expectSoundFiles(dir.path());
  }
}

}  // namespace

namespace {

// What a crash left is finished at the next start, and a crash during that
// start is finished by the one after: for a run whose changes stay, and for
// one whose undo was begun.
class RecoveryCrashTest : public RunBackupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecoveryCrashTest, ACrashWhileFinishingIsFinishedAtTheNextStart) {
  const bool undo = GetParam();
  TempDir left;
  Contents newContents;
  {
    ASSERT_NO_FATAL_FAILURE(copyDirectory(base_.path(), left.path()));
    FaultFileSystem faults(posix_);
    ScopedFileSystem scope(faults);
    auto store = AppointmentStore::open(left.path());
    ASSERT_NE(store, nullptr);
    changeTheRun(*store);
    newContents = contentsOf(*store);
    faults.stopWritesAfter(0);  // the program ends here
  }
  if (undo) {
    // As "Nein" marks it before the first old record goes back.
    std::vector<std::uint8_t> images = fileBytes(left.path() + kBeforeImageFileName);
    ASSERT_GT(images.size(), 12u);
    putInt32At(&images, 8, 1);
    writeFileBytes(left.path() + kBeforeImageFileName, images);
  }
  int total = 0;
  for (int n = -1; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(left.path(), dir.path()));
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      if (n >= 0) faults.stopWritesAfter(n);
      auto store = AppointmentStore::open(dir.path());
      if (n < 0) total = faults.writesDone();
      faults.stopWritesAfter(0);
    }
    std::vector<std::uint8_t> afterOpen;
    const Contents recovered = reopen(dir.path(), &afterOpen);
    if (undo) {
      EXPECT_EQ(afterOpen, oldBytes_);
    } else {
      EXPECT_EQ(recovered, newContents);
    }
    EXPECT_EQ(fileBytes(dir.path() + kBackupFileName), oldBytes_);
    EXPECT_FALSE(fs::exists(dir.path() + kBeforeImageFileName));
    expectSoundFiles(dir.path());
  }
  EXPECT_GT(total, 3);
}

INSTANTIATE_TEST_SUITE_P(KeepOrUndo, RecoveryCrashTest, ::testing::Values(false, true));

}  // namespace
