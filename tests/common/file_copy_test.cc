/*
 * Exercises checked copying, moving and backing up of files against real files in a temporary
 * directory, with faults and answers supplied by the test. Code under test reaches the disk
 * through fs_, which wraps posix_ and adds chosen free space, cross-device renames and injected
 * errors, while its prompts go to recorder_. A test prepares files, arms a fault, scripts the
 * answer, makes the call, then checks the result, the files and the prompts shown. Faults and
 * prompts outlast a call, so a second round in one test resets fs_ and clears recorder_ first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/file_copy.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "common/string_table.h"
#include "support/temp_dir.h"

namespace {

// Lets a test choose the free space and make renames fail as if across
// devices, on top of the fault injection.
class TunableFileSystem : public FaultFileSystem {
 public:
  // The base is held by reference in the constructor's signature, so the file system passed in has
  // to exist before this object.
  explicit TunableFileSystem(FileSystem& base) : FaultFileSystem(base) {}
  IoCode freeSpace(const std::string& path, std::uint64_t* bytes) override {
    if (free_ < 0) return FaultFileSystem::freeSpace(path, bytes);
    *bytes = static_cast<std::uint64_t>(free_);
    return kIoOk;
  }
  IoCode rename(const std::string& from, const std::string& to) override {
    // Returns before the base class is asked, so while crossDevice_ is set a fault armed for
    // rename is not reached.
    if (crossDevice_) return kIoNotSameDevice;
    return FaultFileSystem::rename(from, to);
  }
  // Bytes reported as free; a negative value passes the question on to the base class, so 0 can
  // stand for a full disk.
  long long free_ = -1;
  bool crossDevice_ = false;
};

// An ASSERT that fails here leaves only this helper, not the calling test, which then runs on with
// the file missing or incomplete.
void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  // Empty contents skip the write but the file is still created, which gives the tests a source of
  // length zero.
  if (!contents.empty()) {
    ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
  }
  file->close();
}

std::string contentsOf(const std::string& path) {
  std::string contents;
  EXPECT_EQ(readWholeFile(path, &contents), kIoOk) << path;
  return contents;
}

class FileCopyTest : public ::testing::Test {
 protected:
  // Members are built in declaration order and destroyed in reverse: fs_ needs posix_, and each
  // scope must end before the object it was given. Reordering the fields below would break this.
  FileCopyTest() : fs_(posix_), fsScope_(fs_), promptScope_(recorder_) {}
  // Adds no separator, so it relies on the directory path ending in a slash.
  std::string at(const char* name) const { return dir_.path() + name; }

  TempDir dir_;
  PosixFileSystem posix_;
  TunableFileSystem fs_;
  ScopedFileSystem fsScope_;
  ScriptedPrompts recorder_;
  ScopedPrompts promptScope_;
};

}  // namespace

TEST_F(FileCopyTest, CopyKeepsBytesAndStamp) {
  // Two full buffers and 17 bytes more, so the copy has to loop and finish with a partial chunk.
  std::string big(kCopyBufferSize * 2 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeFile(at("A"), big);
  // The final 123 would expose a stamp rounded to thousands on the way.
  ASSERT_EQ(posix_.setStamp(at("A"), 1000000000123LL), kIoOk);
  EXPECT_TRUE(copyFileChecked(at("A"), at("B")));
  EXPECT_EQ(contentsOf(at("B")), big);
  std::int64_t stamp = 0;
  ASSERT_EQ(posix_.stamp(at("B"), &stamp), kIoOk);
  EXPECT_EQ(stamp, 1000000000123LL);
  EXPECT_TRUE(recorder_.shown().empty());
  EXPECT_EQ(recorder_.waitDepth(), 0);
}

TEST_F(FileCopyTest, OneByteNeedsTwoSectorsFree) {
  writeFile(at("A"), "x");
  // One byte short of two 512-byte sectors; the refusal must come before the target is created.
  fs_.free_ = 1023;
  EXPECT_FALSE(copyFileChecked(at("A"), at("B")));
  EXPECT_FALSE(posix_.exists(at("B")));
  ASSERT_EQ(recorder_.shown().size(), 1u);
  EXPECT_EQ(recorder_.shown()[0].text, stringText(19));
  EXPECT_EQ(recorder_.shown()[0].icon, MessageIcon::none);

  // Exactly 1024 is enough, so the limit itself is accepted.
  fs_.free_ = 1024;
  EXPECT_TRUE(copyFileChecked(at("A"), at("B")));
  EXPECT_EQ(contentsOf(at("B")), "x");
}

TEST_F(FileCopyTest, EmptySourceIsNotCopied) {
  writeFile(at("A"), "");
  EXPECT_FALSE(copyFileChecked(at("A"), at("B")));
  EXPECT_FALSE(posix_.exists(at("B")));
  EXPECT_TRUE(recorder_.shown().empty());
}

// No answer is scripted, and a single prompt ends the copy; a reply of retry would have asked
// again.
TEST_F(FileCopyTest, MissingSourceAsksAndGivesUp) {
  EXPECT_FALSE(copyFileChecked(at("NONE"), at("B")));
  ASSERT_EQ(recorder_.shown().size(), 1u);
  EXPECT_EQ(recorder_.shown()[0].caption, "Datei nicht gefunden - Wiederholen?");
  EXPECT_EQ(recorder_.shown()[0].text, at("NONE"));
  EXPECT_FALSE(posix_.exists(at("B")));
}

TEST_F(FileCopyTest, ChunkErrorsFollowTheAnswer) {
  // Makes two chunks, one full and one of 10 bytes, so a skipped first chunk can be told from a
  // lost file.
  const std::string data(kCopyBufferSize + 10, 'q');
  using Op = FaultFileSystem::Op;
  const struct {
    Op op;
    RetryAnswer answer;
    bool result;
    std::string expected;  // what B holds afterwards
  } cases[] = {
      {Op::read, answerRetry, true, data},
      {Op::write, answerRetry, true, data},
      {Op::read, answerCancel, false, ""},
      // No passes the first chunk over: the copy holds zeros there (a skipped
      // write leaves a hole that reads as zeros) and the rest is copied.
      {Op::read, answerNo, true, std::string(kCopyBufferSize, '\0') + std::string(10, 'q')},
      {Op::write, answerNo, true, std::string(kCopyBufferSize, '\0') + std::string(10, 'q')},
  };
  for (const auto& c : cases) {
    writeFile(at("A"), data);
    posix_.remove(at("B"));
    // Setup writes through fs_ as well, so the reset follows it: no count or fault from setup or
    // the previous case carries into the copy.
    fs_.reset();
    recorder_.clear();
    fs_.failAt(c.op, 1, kIoHardware);
    recorder_.answerRetry(c.answer);
    EXPECT_EQ(copyFileChecked(at("A"), at("B")), c.result);
    ASSERT_EQ(recorder_.shown().size(), 1u);
    // The prompt names the side that failed: the source for a read, the target for a write.
    EXPECT_EQ(recorder_.shown()[0].text, c.op == Op::read ? at("A") : at("B"));
    // After a cancel the state of B is left unchecked, so the empty expected value in that row is
    // not compared.
    if (c.answer != answerCancel) {
      EXPECT_EQ(contentsOf(at("B")), c.expected);
    }
  }
}

TEST_F(FileCopyTest, MoveFallsBackToCopyAcrossDevices) {
  writeFile(at("A"), "moved");
  fs_.crossDevice_ = true;
  EXPECT_TRUE(moveFile(at("A"), at("B")));
  EXPECT_FALSE(posix_.exists(at("A")));
  EXPECT_EQ(contentsOf(at("B")), "moved");
  EXPECT_TRUE(recorder_.shown().empty());
}

TEST_F(FileCopyTest, MoveRetriesOtherFailures) {
  writeFile(at("A"), "m");
  fs_.failAt(FaultFileSystem::Op::rename, 1, kIoAccessDenied);
  recorder_.answerRetry(answerRetry);
  EXPECT_TRUE(moveFile(at("A"), at("B")));
  EXPECT_EQ(recorder_.shown().size(), 1u);

  // The first move took A away, so it is written again; this time no retry is scripted and the
  // source must survive.
  writeFile(at("A"), "m");
  fs_.reset();
  recorder_.clear();
  fs_.failAt(FaultFileSystem::Op::rename, 1, kIoAccessDenied);
  EXPECT_FALSE(moveFile(at("A"), at("C")));
  EXPECT_TRUE(posix_.exists(at("A")));
}

TEST_F(FileCopyTest, BackupNames) {
  EXPECT_EQ(backupFileName("/d/LUMO.ABT", ".AB~"), "/d/LUMO.AB~");
  // The dot belongs to the directory, so the name has no extension to replace and the new one is
  // appended.
  EXPECT_EQ(backupFileName("/d.x/LUMO", ".AB~"), "/d.x/LUMO.AB~");
  EXPECT_EQ(backupFileName("G_KAL.GK3", ".GK~"), "G_KAL.GK~");
}

TEST_F(FileCopyTest, BackupByRenameOfMissingFileTouchesNothing) {
  writeFile(at("LUMO.AB~"), "old backup");
  fs_.reset();
  // Nothing to back up counts as done, and the earlier backup must not be sacrificed for it.
  EXPECT_EQ(backupByRename(at("LUMO.ABT"), ".AB~"), kBackupDone);
  EXPECT_EQ(contentsOf(at("LUMO.AB~")), "old backup");
  EXPECT_EQ(fs_.count(FaultFileSystem::Op::remove) + fs_.count(FaultFileSystem::Op::rename), 0);
}

TEST_F(FileCopyTest, BackupByRenameReplacesTheOldBackup) {
  writeFile(at("LUMO.ABT"), "now");
  writeFile(at("LUMO.AB~"), "old backup");
  EXPECT_EQ(backupByRename(at("LUMO.ABT"), ".AB~"), kBackupDone);
  EXPECT_FALSE(posix_.exists(at("LUMO.ABT")));
  EXPECT_EQ(contentsOf(at("LUMO.AB~")), "now");
}

TEST_F(FileCopyTest, BackupByRenameWhenTheOldBackupWillNotGo) {
  writeFile(at("LUMO.ABT"), "now");
  writeFile(at("LUMO.AB~"), "old backup");
  // The old backup is removed before the move, so cancelling at this point leaves LUMO.ABT in
  // place for the second round below.
  fs_.failAt(FaultFileSystem::Op::remove, 1, kIoAccessDenied);
  recorder_.answerRetry(answerCancel);
  EXPECT_EQ(backupByRename(at("LUMO.ABT"), ".AB~"), kBackupFailed);
  EXPECT_EQ(contentsOf(at("LUMO.ABT")), "now");

  // No goes on to the move, which replaces the backup anyway.
  fs_.reset();
  recorder_.clear();
  fs_.failAt(FaultFileSystem::Op::remove, 1, kIoAccessDenied);
  recorder_.answerRetry(answerNo);
  EXPECT_EQ(backupByRename(at("LUMO.ABT"), ".AB~"), kBackupDone);
  EXPECT_EQ(contentsOf(at("LUMO.AB~")), "now");
}

TEST_F(FileCopyTest, BackupByCopyKeepsTheFile) {
  writeFile(at("LUMO.TER"), "records");
  EXPECT_TRUE(backupByCopy(at("LUMO.TER"), ".TE~"));
  EXPECT_EQ(contentsOf(at("LUMO.TER")), "records");
  EXPECT_EQ(contentsOf(at("LUMO.TE~")), "records");
}

TEST_F(FileCopyTest, TempFileIsCreatedWithPrefix) {
  const std::string name = makeTempFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(posix_.exists(name));
  // The slash ties the prefix to the start of a path component.
  EXPECT_NE(name.find("/WG"), std::string::npos);
  posix_.remove(name);
}
