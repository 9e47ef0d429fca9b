/*
 * Runs writeFileAtomically against injected faults and then reads the directory back to see what
 * is left on the disk. The first two tests wrap a PosixFileSystem in a FaultFileSystem and install
 * that and a prompt recorder through scope objects, so the code under test meets both without
 * being handed them. The last test calls the fault layer directly and checks its simulated crash.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/atomic_write.h"
#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "support/temp_dir.h"

TEST(AtomicWrite, FailureAtAnyStepKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.path() + "LIST.DAT";
  ASSERT_EQ(writeFileAtomically(path, "old"), kIoOk);

  using Op = FaultFileSystem::Op;
  // The objects are built anew in each pass, so one step's fault and prompt cannot leak into the
  // next. LIST.DAT itself carries over, still holding "old".
  for (Op op : {Op::create, Op::write, Op::sync, Op::close, Op::rename}) {
    PosixFileSystem posix;
    FaultFileSystem faulty(posix);
    ScopedFileSystem scope(faulty);
    ScriptedPrompts recorder;  // declines the retry
    ScopedPrompts prompts(recorder);
    faulty.failAt(op, 1, kIoWriteFault);
    EXPECT_EQ(writeFileAtomically(path, "new contents"), kIoWriteFault);
    ASSERT_EQ(recorder.shown().size(), 1u);
    EXPECT_EQ(recorder.shown()[0].text, path);
    std::string contents;
    ASSERT_EQ(readWholeFile(path, &contents), kIoOk);
    EXPECT_EQ(contents, "old") << static_cast<int>(op);
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
  }
}

TEST(AtomicWrite, RetryRepeatsTheFailedStep) {
  TempDir dir;
  const std::string path = dir.path() + "LIST.DAT";
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  ScopedFileSystem scope(faulty);
  ScriptedPrompts recorder;
  ScopedPrompts prompts(recorder);
  recorder.answer(MessageResult::yes);
  // Only the first write fails, so the repeat after the yes goes through.
  faulty.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
  EXPECT_EQ(writeFileAtomically(path, "abc"), kIoOk);
  std::string contents;
  ASSERT_EQ(readWholeFile(path, &contents), kIoOk);
  EXPECT_EQ(contents, "abc");
}

TEST(FaultFileSystem, CrashDropsEveryLaterChange) {
  TempDir dir;
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  std::unique_ptr<File> file;
  ASSERT_EQ(faulty.create(dir.path() + "A", &file), kIoOk);  // change 1
  // The limit counts from this call: the create above does not use up the one change allowed.
  faulty.stopWritesAfter(1);
  ASSERT_EQ(file->writeAt(0, "xy", 2), kIoOk);                // reaches the disk
  ASSERT_EQ(file->writeAt(2, "z", 1), kIoOk);                 // dropped
  // Dropped changes still report kIoOk, so the caller runs on as if they had happened.
  ASSERT_EQ(faulty.rename(dir.path() + "A", dir.path() + "B"), kIoOk);  // dropped
  EXPECT_TRUE(faulty.stopped());
  file.reset();
  std::string contents;
  ASSERT_EQ(readWholeFile(dir.path() + "A", &contents), kIoOk);
  EXPECT_EQ(contents, "xy");
  EXPECT_FALSE(posix.exists(dir.path() + "B"));
}
