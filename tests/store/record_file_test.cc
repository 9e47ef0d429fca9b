/*
 * Tests RecordFile against the bytes it leaves on disk: the header record, the list of freed
 * records, the limits on sizes and record numbers, and the retry questions asked on errors. Most
 * tests build a small file of 136-byte records in a temporary directory, close it and then inspect
 * the raw bytes, run the checker or open it again. The crash tests put a fault file system in
 * between that stops the writes at a chosen point, then read what is left without it. Record 0 is
 * the header, so the first record added gets number 1.
 */
#include "store/record_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "store/store_checker.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name = "LUMO.TER") const { return dir_.path() + name; }
  // A record whose status is 0 and whose bytes 4.. carry `mark`.
  static std::vector<std::uint8_t> record(std::uint8_t mark) {
    std::vector<std::uint8_t> bytes(136, mark);
    std::memset(bytes.data(), 0, 4);
    return bytes;
  }
  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::int32_t add(RecordFile& file, std::uint8_t mark) {
    std::int32_t number = -1;
    EXPECT_EQ(file.addRecord(record(mark).data(), &number), kIoOk);
    return number;
  }

  TempDir dir_;
  ScriptedPrompts prompts_;
  // Declared after prompts_, so it is destroyed first and never refers to a dead object.
  ScopedPrompts promptsScope_{prompts_};
};

TEST_F(RecordFileTest, NewFileIsOneHeaderRecord) {
  RecordFile file;
  ASSERT_EQ(file.create(path(), 136), kIoOk);
  EXPECT_EQ(file.recordCount(), 1);
  ASSERT_EQ(file.close(), kIoOk);
  const std::vector<std::uint8_t> bytes = fileBytes(path());
  ASSERT_EQ(bytes.size(), 136u);
  EXPECT_EQ(int32At(bytes, 0), -1);
  EXPECT_EQ(int32At(bytes, 4), 0);
  EXPECT_EQ(int32At(bytes, 8), 0);
  EXPECT_EQ(bytes[12], 136);
  EXPECT_EQ(bytes[13], 0);
  for (int i = 14; i <= 18; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Equals the length of the text that follows, 32 characters in bytes 20 to 51.
  EXPECT_EQ(bytes[19], 32);
  EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 52),
            std::string("K2 Termindatei Format 1.00     \x1A"));
  for (int i = 52; i < 136; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(RecordFileTest, FreedRecordsAreReusedLastInFirstOut) {
  RecordFile file;
  ASSERT_EQ(file.create(path(), 136), kIoOk);
  EXPECT_EQ(add(file, 1), 1);
  EXPECT_EQ(add(file, 2), 2);
  EXPECT_EQ(add(file, 3), 3);
  ASSERT_EQ(file.freeRecord(2), kIoOk);
  ASSERT_EQ(file.freeRecord(3), kIoOk);
  // Four records less the header and two free ones leave one in use.
  EXPECT_EQ(file.usedCount(), 1);
  // The list runs 3, then 2, so these come back in that order; only with the list empty does the
  // file grow to record 4.
  EXPECT_EQ(add(file, 4), 3);
  EXPECT_EQ(add(file, 5), 2);
  EXPECT_EQ(add(file, 6), 4);
  EXPECT_EQ(file.freeCount(), 0);
  EXPECT_EQ(file.usedCount(), 4);
  ASSERT_EQ(file.close(), kIoOk);
  std::vector<std::string> faults;
  EXPECT_TRUE(checkRecordFile(path(), 136, &faults)) << faults[0];
}

TEST_F(RecordFileTest, FreedRecordHoldsTheOldFirstFree) {
  RecordFile file;
  ASSERT_EQ(file.create(path(), 136), kIoOk);
  for (int i = 1; i <= 5; ++i) add(file, static_cast<std::uint8_t>(i));
  ASSERT_EQ(file.freeRecord(5), kIoOk);
  ASSERT_EQ(file.close(), kIoOk);
  const std::vector<std::uint8_t> bytes = fileBytes(path());
  ASSERT_EQ(bytes.size(), 6u * 136);
  // The first four bytes of a freed record link to the next free one. The list was empty before,
  // so the link is -1, which is FF in all four bytes.
  EXPECT_EQ(bytes[5 * 136 + 0], 0xFF);
  EXPECT_EQ(bytes[5 * 136 + 1], 0xFF);
  EXPECT_EQ(bytes[5 * 136 + 2], 0xFF);
  EXPECT_EQ(bytes[5 * 136 + 3], 0xFF);
  EXPECT_EQ(int32At(bytes, 0), 5);
  EXPECT_EQ(int32At(bytes, 4), 1);
}

TEST_F(RecordFileTest, FreeingARecordTwiceIsRefused) {
  RecordFile file;
  ASSERT_EQ(file.create(path(), 136), kIoOk);
  add(file, 1);
  add(file, 2);
  ASSERT_EQ(file.freeRecord(1), kIoOk);
  // Taken a second time, record 1 would link to itself and be handed out to two callers.
  EXPECT_EQ(file.freeRecord(1), kIoDamagedFile);
  EXPECT_EQ(file.freeCount(), 1);
  EXPECT_EQ(add(file, 3), 1);
  EXPECT_EQ(add(file, 4), 3);
}

// An openSize of 0 marks a case where create() itself must fail; otherwise create() must succeed
// and open() gives the expected code. The sizes 14 and 136 are accepted, 13 and 137 are not.
TEST_F(RecordFileTest, SizeAndRangeErrors) {
  struct Case {
    std::uint16_t createSize;
    std::uint16_t openSize;
    IoCode expected;
  } cases[] = {
      {137, 0, kIoRecordTooLarge},
      {13, 0, kIoRecordTooSmall},
      {136, 137, kIoRecordTooLarge},
      {136, 100, kIoRecordSizeMismatch},
      {14, 14, kIoOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createSize);
    std::remove(path().c_str());
    RecordFile file;
    const IoCode created = file.create(path(), c.createSize);
    if (c.openSize == 0) {
      EXPECT_EQ(created, c.expected);
      EXPECT_EQ(file.status().ioError, c.expected);
      EXPECT_FALSE(file.status().ioOk);
      // A refused size must not leave an empty or half-made file behind.
      EXPECT_FALSE(PosixFileSystem().exists(path()));
      continue;
    }
    ASSERT_EQ(created, kIoOk);
    ASSERT_EQ(file.close(), kIoOk);
    EXPECT_EQ(file.open(path(), c.openSize), c.expected);
    EXPECT_EQ(file.isOpen(), c.expected == kIoOk);
  }
  // Each failure asked the retry question with its own number.
  const std::vector<std::string> captions = prompts_.captions();
  // Four of the five cases fail, and each asks just once because no retry answer is queued.
  ASSERT_EQ(captions.size(), 4u);
  EXPECT_EQ(captions[0], "Unbekannter Fehler (1000) - Wiederholen?");
  EXPECT_EQ(captions[1], "Unbekannter Fehler (1001) - Wiederholen?");
  EXPECT_EQ(captions[3], "Unbekannter Fehler (1003) - Wiederholen?");

  prompts_.clear();
  RecordFile file;
  ASSERT_EQ(file.create(path(), 136), kIoOk);
  std::uint8_t buffer[136] = {};
  // The file holds only its header, so record 1 lies past the end. Record 0 is refused for
  // writing, which keeps the header out of callers' reach.
  EXPECT_EQ(file.readRecord(1, buffer), kIoReadFault);
  EXPECT_EQ(file.writeRecord(0, buffer), kIoWriteFault);
  EXPECT_EQ(file.readRecord(-1, buffer), kIoReadFault);
  ASSERT_EQ(prompts_.captions().size(), 3u);
  EXPECT_EQ(prompts_.captions()[0], "Fehler beim Lesen - Wiederholen?");
  EXPECT_EQ(prompts_.shown()[0].text, path());
  EXPECT_EQ(prompts_.captions()[1], "Fehler beim Schreiben - Wiederholen?");
}

TEST_F(RecordFileTest, OpenOfAMissingFileAsksAndFails) {
  RecordFile file;
  prompts_.answerRetry(answerRetry);  // once more, then the fallback Cancel
  EXPECT_EQ(file.open(path(), 136), kIoFileNotFound);
  // The first failure asks and gets Retry, the second attempt fails and asks again.
  EXPECT_EQ(prompts_.shown().size(), 2u);
  EXPECT_EQ(prompts_.captions()[0], "Datei nicht gefunden - Wiederholen?");
  EXPECT_FALSE(file.isOpen());
}

TEST_F(RecordFileTest, RecordCountComesFromTheFileLength) {
  {
    RecordFile file;
    ASSERT_EQ(file.create(path(), 136), kIoOk);
    for (int i = 1; i <= 3; ++i) add(file, 7);
    ASSERT_EQ(file.close(), kIoOk);
  }
  // A partial record at the end (a torn append) is not counted.
  std::vector<std::uint8_t> bytes = fileBytes(path());
  // Four records take 544 bytes and the tail makes 594; dividing by 136 gives 4 with 50 left over.
  // One of the four is the header, hence three in use.
  bytes.resize(bytes.size() + 50, 0);
  writeFileBytes(path(), bytes);
  RecordFile file;
  ASSERT_EQ(file.open(path(), 136), kIoOk);
  EXPECT_EQ(file.recordCount(), 4);
  EXPECT_EQ(file.usedCount(), 3);
}

// The header on disk follows every change of the free list, so a run that
// ends without closing never hands out a record in use at the next start.
TEST_F(RecordFileTest, CrashAfterReuseDoesNotHandOutARecordInUse) {
  {
    RecordFile file;
    ASSERT_EQ(file.create(path(), 136), kIoOk);
    for (int i = 1; i <= 3; ++i) add(file, static_cast<std::uint8_t>(i));
    ASSERT_EQ(file.freeRecord(2), kIoOk);
    ASSERT_EQ(file.close(), kIoOk);
  }
  PosixFileSystem posix;
  {
    FaultFileSystem faults(posix);
    ScopedFileSystem scope(faults);
    RecordFile file;
    ASSERT_EQ(file.open(path(), 136), kIoOk);
    EXPECT_EQ(add(file, 0x42), 2);  // reuses the freed record
    // From here nothing reaches the disk, so the header found at the next open is the one add()
    // wrote, not one written by close().
    faults.stopWritesAfter(0);      // the machine goes down before close
    file.close();
  }
  RecordFile file;
  ASSERT_EQ(file.open(path(), 136), kIoOk);
  EXPECT_EQ(file.firstFree(), -1);
  EXPECT_EQ(add(file, 0x43), 4);
  std::vector<std::uint8_t> image(136);
  ASSERT_EQ(file.readRecord(2, image.data()), kIoOk);
  EXPECT_EQ(image, record(0x42));
}

// The same for every point at which a run of adds and frees can stop: after
// the crash no record in use is on the free list, and the list is sound.
TEST_F(RecordFileTest, CrashAtAnyWriteLeavesASoundFreeList) {
  PosixFileSystem posix;
  // Has no upper limit: the loop ends at the first count that lets the whole run finish without
  // the writes being stopped.
  for (int stopAfter = 0;; ++stopAfter) {
    SCOPED_TRACE(stopAfter);
    std::remove(path().c_str());
    {
      RecordFile file;
      ASSERT_EQ(file.create(path(), 136), kIoOk);
      for (int i = 1; i <= 4; ++i) add(file, static_cast<std::uint8_t>(i));
      ASSERT_EQ(file.close(), kIoOk);
    }
    FaultFileSystem faults(posix);
    {
      ScopedFileSystem scope(faults);
      RecordFile file;
      ASSERT_EQ(file.open(path(), 136), kIoOk);
      // Set after open(), so that only the writes of the adds and frees below are counted.
      faults.stopWritesAfter(stopAfter);
      // Results are ignored, since any step may fail once the writes stop. Uncut, the frees make
      // the list 4, 2; the adds then take 4, the newly freed 1, and 2, so both reuse and relinking
      // are cut at each write.
      file.freeRecord(2);
      file.freeRecord(4);
      add(file, 0x50);
      file.freeRecord(1);
      add(file, 0x51);
      add(file, 0x52);
      file.abandon();
    }
    std::vector<std::string> problems;
    EXPECT_TRUE(checkRecordFile(path(), 136, &problems)) << problems[0];
    RecordFile file;
    ASSERT_EQ(file.open(path(), 136), kIoOk);
    // Follows the links as add() would consume them. Zero marks a record in use and cannot be a
    // link, as record 0 is the header.
    for (std::int32_t n = file.firstFree(); n != -1;) {
      std::uint8_t image[136];
      ASSERT_EQ(file.readRecord(n, image), kIoOk);
      std::int32_t next;
      std::memcpy(&next, image, 4);
      ASSERT_NE(next, 0) << "record " << n << " is in use but on the free list";
      n = next;
    }
    if (!faults.stopped()) break;
  }
}

TEST_F(RecordFileTest, DamagedFreeListIsGivenUpRatherThanReused) {
  {
    RecordFile file;
    ASSERT_EQ(file.create(path(), 136), kIoOk);
    for (int i = 1; i <= 3; ++i) add(file, static_cast<std::uint8_t>(i));
    ASSERT_EQ(file.close(), kIoOk);
  }
  // The literal with \xDF is split because a hex escape swallows all hex digits after it, and the
  // following e is one.
  struct Case {
    std::int32_t firstFree;
    const char* fault;
  } cases[] = {
      {2, "Satz 2 ist belegt"},
      {9, "au\xDF" "erhalb der Datei"},  // beyond the end
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = fileBytes(path());
    // Forges a header that claims one free record: first number 2, which is in use, then 9, past
    // the four records there are.
    putInt32At(&bytes, 0, c.firstFree);
    putInt32At(&bytes, 4, 1);
    writeFileBytes(path(), bytes);
    std::vector<std::string> faults;
    EXPECT_FALSE(checkRecordFile(path(), 136, &faults));
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    // rfind at position 0 matches only at the start, so the message must begin with the path.
    EXPECT_EQ(faults[0].rfind(path(), 0), 0u);

    RecordFile file;
    ASSERT_EQ(file.open(path(), 136), kIoOk);
    const std::int32_t number = add(file, 0x60);
    // Records 1 to 3 are in use, so a number below 4 would mean one of them was overwritten.
    EXPECT_GE(number, 4);
    std::uint8_t image[136];
    ASSERT_EQ(file.readRecord(2, image), kIoOk);
    EXPECT_EQ(image[4], 2);
    file.freeRecord(number);  // keep the file at three records in use
    ASSERT_EQ(file.close(), kIoOk);
    bytes = fileBytes(path());
    // Cuts off the record just added, so that the next case starts again with the header and three
    // records; its header fields are overwritten anyway.
    bytes.resize(4 * 136);
    writeFileBytes(path(), bytes);
  }
}

}  // namespace
