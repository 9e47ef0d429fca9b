/*
 * Checks the department and area lists at two levels: as encoded bytes, and as the files LUMO.ABT
 * and LUMO.BER in a temporary directory. The format tests compare exact bytes, then decode whole,
 * cut or altered copies and look at the damage reported and the entries kept. The file tests go
 * through the load and save functions with recorded prompts and the DOS character set in force,
 * and check the backups beside the files. Faults come from a FaultFileSystem put in place of the
 * current file system, so that a load or save fails at a chosen operation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_file_reader.h"
#include "masterdata/master_file_writer.h"
#include "masterdata/master_files.h"
#include "common/character_set.h"
#include "support/temp_dir.h"

namespace {

// Takes numbers instead of a string literal, because a std::string built from a literal ends at
// the first 0x00, and the encoded headers contain such bytes.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Encodes to 28 bytes: a header of 6, then 12 for Verkauf (tag 2, length 1, name 7, id 2) and 10
// for Lager, whose entry starts at offset 18. The damage cases cut at fixed offsets, so names of
// another length would move their cuts.
DepartmentList verkaufLager() {
  DepartmentList list;
  list.add({"Verkauf", 0});
  list.add({"Lager", 1});
  return list;
}

// The numeric fields all differ, so two fields written in the wrong order show up in the expected
// bytes.
Area kunde() {
  Area area;
  area.name = "Kunde";
  area.id = 3;
  area.departmentId = 1;
  area.normalDuration = 30;
  area.symbol = 42;
  return area;
}

// Uses EXPECT and not ASSERT, because ASSERT can only return from a void function. After a failed
// read the test goes on with whatever was read.
std::string contentsOf(const std::string& path) {
  std::string contents;
  EXPECT_EQ(readWholeFile(path, &contents), kIoOk) << path;
  return contents;
}

// Has to stay void for the ASSERTs, and a failure leaves this helper but not the calling test.
// Empty contents still create the file. The crash test also relies on it to replace an existing,
// longer file.
void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  if (!contents.empty()) {
    ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
  }
}

}  // namespace

// Numbers are two bytes, low byte first. The header is count 2, capacity 10 and growth 10; each
// entry is its tag, one length byte, the name and the id.
TEST(MasterFileFormat, DepartmentFileBytes) {
  const std::string expected = bytes({0x02, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x1E, 0x27, 0x07}) +
                               "Verkauf" + bytes({0x00, 0x00, 0x1E, 0x27, 0x05}) + "Lager" +
                               bytes({0x01, 0x00});
  EXPECT_EQ(encodeDepartmentList(verkaufLager(), CharacterSet::ascii), expected);
}

// The capacity is 100 here (0x64) and the tag differs from that of a department in its low byte.
// After the name come id 3, department 1 and duration 30 in two bytes each, then symbol 42 in a
// single byte.
TEST(MasterFileFormat, AreaEntryBytes) {
  AreaList list;
  list.add(kunde());
  const std::string expected = bytes({0x01, 0x00, 0x64, 0x00, 0x0A, 0x00, 0x1F, 0x27, 0x05}) +
                               "Kunde" + bytes({0x03, 0x00, 0x01, 0x00, 0x1E, 0x00, 0x2A});
  EXPECT_EQ(encodeAreaList(list, CharacterSet::ascii), expected);
}

TEST(MasterFileFormat, NamesInBothCharacterSets) {
  DepartmentList list;
  list.add({"M\xFCller", 0});  // Müller in Windows-1252
  const std::string ascii = encodeDepartmentList(list, CharacterSet::ascii);
  const std::string ansi = encodeDepartmentList(list, CharacterSet::ansi);
  // The name starts at offset 9, after the header (6), the tag (2) and the length byte (1). The
  // two sets differ in the one byte for the u umlaut.
  EXPECT_EQ(ascii.substr(9, 6), bytes({0x4D, 0x81, 0x6C, 0x6C, 0x65, 0x72}));
  EXPECT_EQ(ansi.substr(9, 6), bytes({0x4D, 0xFC, 0x6C, 0x6C, 0x65, 0x72}));

  // In memory the name is Windows-1252 whichever set the file uses, so both ways back must give
  // the same string.
  for (CharacterSet set : {CharacterSet::ascii, CharacterSet::ansi}) {
    DepartmentList back;
    ASSERT_TRUE(decodeDepartmentList(encodeDepartmentList(list, set), set, &back).ok());
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0).name, "M\xFCller");
  }
}

TEST(MasterFileFormat, RoundTripKeepsOrderAndLayout) {
  AreaList list;
  for (const char* name : {"Zimmer 2", "Anna", "Labor", "Büro"}) {
    Area area = kunde();
    area.name = name;
    // The id is taken from the list before the area is added, which numbers the four areas 0 to 3
    // in order.
    area.id = static_cast<MasterId>(nextFreeId(list));
    list.add(area);
  }
  AreaList back;
  const ListFileStatus status =
      decodeAreaList(encodeAreaList(list, CharacterSet::ansi), CharacterSet::ansi, &back);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.entriesRead, 4);
  ASSERT_EQ(back.count(), 4);
  // Lists keep the order of addition; they are never sorted.
  EXPECT_EQ(back.at(0).name, "Zimmer 2");
  EXPECT_EQ(back.at(3).name, "Büro");
  EXPECT_EQ(back.at(2).id, 2);
  EXPECT_EQ(back.at(1).symbol, 42);
  EXPECT_EQ(back.capacity(), 100);
  EXPECT_EQ(back.growth(), 10);
  EXPECT_FALSE(back.modified());
}

TEST(MasterFileFormat, DamagedFilesStopAtTheDamage) {
  const std::string good = encodeDepartmentList(verkaufLager(), CharacterSet::ansi);
  // Offsets refer to the 28 bytes of the good file. Cutting at 12 leaves "Ver" of the first name,
  // at 16 the whole name without its id, and at 19 one byte of the second tag. A count of 3 over
  // two entries yields both and then shortEntry. FF FF is the count -1 and FF 7F is 32767, both
  // refused before an entry is read.
  const struct {
    const char* what;
    std::string file;
    ListFileDamage damage;
    int entries;
  } cases[] = {
      {"empty", "", ListFileDamage::shortHeader, 0},
      {"half header", good.substr(0, 4), ListFileDamage::shortHeader, 0},
      {"negative count", bytes({0xFF, 0xFF, 0x0A, 0x00, 0x0A, 0x00}), ListFileDamage::badCount, 0},
      {"huge count", bytes({0xFF, 0x7F, 0x0A, 0x00, 0x0A, 0x00}), ListFileDamage::badCount, 0},
      {"count beyond entries", bytes({0x03}) + good.substr(1), ListFileDamage::shortEntry, 2},
      {"cut in a name", good.substr(0, 12), ListFileDamage::shortEntry, 0},
      {"cut before the id", good.substr(0, 16), ListFileDamage::shortEntry, 0},
      {"cut in the second tag", good.substr(0, 19), ListFileDamage::shortEntry, 1},
      {"area tag in the department file",
       good.substr(0, 18) + bytes({0x1F}) + good.substr(19), ListFileDamage::badTag, 1},
      {"unknown tag", good.substr(0, 6) + bytes({0x34, 0x12}) + good.substr(8),
       ListFileDamage::badTag, 0},
      {"name length past the end",
       good.substr(0, 8) + bytes({0xFF}) + good.substr(9), ListFileDamage::shortEntry, 0},
  };
  for (const auto& c : cases) {
    DepartmentList list;
    // The stale entry shows that decoding replaces the contents of the list, even when the header
    // itself is refused and nothing is read.
    list.add({"stale", 7});
    const ListFileStatus status = decodeDepartmentList(c.file, CharacterSet::ansi, &list);
    EXPECT_EQ(status.damage, c.damage) << c.what;
    EXPECT_EQ(status.entriesRead, c.entries) << c.what;
    EXPECT_EQ(list.count(), c.entries) << c.what;
    if (c.entries > 0) {
      EXPECT_EQ(list.at(0).name, "Verkauf") << c.what;
    }
  }
}

TEST(MasterFileFormat, EmptyEntriesAndNegativeLayoutAreTolerated) {
  // Tag 0 is an empty entry with nothing after it; a hand-made header with
  // a capacity below the count still gives room for every entry.
  const std::string file = bytes({0x02, 0x00, 0xF6, 0xFF, 0x0A, 0x00, 0x00, 0x00, 0x1E, 0x27,
                                  0x01, 'A', 0x05, 0x00});
  DepartmentList list;
  const ListFileStatus status = decodeDepartmentList(file, CharacterSet::ansi, &list);
  EXPECT_TRUE(status.ok());
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).id, 5);
  EXPECT_GE(list.capacity(), 2);
}

// Two equal areas encode to 6 + 2 * 15 = 36 bytes, so dropping the last byte hits the second entry
// alone and the first must survive intact.
TEST(MasterFileFormat, AreaFileDamage) {
  AreaList areas;
  areas.add(kunde());
  areas.add(kunde());
  const std::string good = encodeAreaList(areas, CharacterSet::ansi);
  AreaList list;
  // The second entry lacks its symbol byte.
  const ListFileStatus status =
      decodeAreaList(good.substr(0, good.size() - 1), CharacterSet::ansi, &list);
  EXPECT_EQ(status.damage, ListFileDamage::shortEntry);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).normalDuration, 30);
  // A department entry in the area file.
  EXPECT_EQ(decodeAreaList(encodeDepartmentList(verkaufLager(), CharacterSet::ansi),
                           CharacterSet::ansi, &list)
                .damage,
            ListFileDamage::badTag);
}

// The member order matters: promptScope_ refers to recorder_, so the recorder is built before it
// and destroyed after it. The character set is ascii throughout, which is why expected file
// contents are encoded with that set.
class MasterFilesTest : public ::testing::Test {
 protected:
  MasterFilesTest() : promptScope_(recorder_), charset_(CharacterSet::ascii) {}
  std::string dir() const { return dir_.path(); }

  TempDir dir_;
  ScriptedPrompts recorder_;
  ScopedPrompts promptScope_;
  ScopedCharacterSet charset_;
};

// A missing file counts as a successful load of an empty list with the default capacities, without
// a prompt. The entry "old" must be gone afterwards. With no file at the start there is nothing to
// back up on the first save.
TEST_F(MasterFilesTest, MissingFilesGiveEmptyListsAndFirstSaveMakesNoBackup) {
  MasterData data;
  data.departments.add({"old", 0});
  EXPECT_TRUE(loadLists(dir(), &data));
  EXPECT_TRUE(data.departments.empty());
  EXPECT_TRUE(data.areas.empty());
  EXPECT_EQ(data.departments.capacity(), 10);
  EXPECT_EQ(data.areas.capacity(), 100);

  data.departments.add({"Verkauf", 0});
  EXPECT_TRUE(saveList(dir(), data.departments));
  EXPECT_TRUE(fileSystem().exists(dir() + "LUMO.ABT"));
  EXPECT_FALSE(fileSystem().exists(dir() + "LUMO.AB~"));
  EXPECT_TRUE(recorder_.shown().empty());
}

// Saves twice after one load. If every save made a backup, LUMO.BE~ would hold the list with one
// area after the second save instead of the empty list found at the start.
TEST_F(MasterFilesTest, BackupHoldsTheFileOfTheStartOfTheRun) {
  writeFile(dir() + "LUMO.BER", encodeAreaList(AreaList(), CharacterSet::ascii));
  const std::string atStart = contentsOf(dir() + "LUMO.BER");
  MasterData data;
  ASSERT_TRUE(loadLists(dir(), &data));
  data.areas.add(kunde());
  ASSERT_TRUE(saveList(dir(), data.areas));
  data.areas.add(kunde());
  ASSERT_TRUE(saveList(dir(), data.areas));
  EXPECT_EQ(contentsOf(dir() + "LUMO.BE~"), atStart);
  EXPECT_EQ(contentsOf(dir() + "LUMO.BER"), encodeAreaList(data.areas, CharacterSet::ascii));

  // The next run backs up the file as it found it.
  MasterData next;
  // Within this one process, loading again is what begins the next run and lets the following save
  // write a new backup.
  ASSERT_TRUE(loadLists(dir(), &next));
  EXPECT_EQ(next.areas.count(), 2);
  const std::string secondStart = contentsOf(dir() + "LUMO.BER");
  next.areas.removeAt(0);
  ASSERT_TRUE(saveList(dir(), next.areas));
  EXPECT_EQ(contentsOf(dir() + "LUMO.BE~"), secondStart);
}

// The file is spelled out byte by byte, so the load is checked without help from the encoder. 0x81
// must arrive as 0xFC.
TEST_F(MasterFilesTest, LoadConvertsFromTheDosCodePage) {
  writeFile(dir() + "LUMO.ABT", bytes({1, 0, 10, 0, 10, 0, 0x1E, 0x27, 6, 0x4D, 0x81, 0x6C,
                                       0x6C, 0x65, 0x72, 4, 0}));
  DepartmentList list;
  ASSERT_TRUE(loadDepartmentList(dir(), &list));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).name, "M\xFCller");
  EXPECT_EQ(list.at(0).id, 4);
}

// The first 19 bytes hold Verkauf and half a tag. The load fails but keeps that one department,
// and the missing area file adds no second prompt. Saving the shortened list moves the damaged
// bytes into the backup, so they are not lost.
TEST_F(MasterFilesTest, DamagedFileIsReportedAndKeptUntilTheBackup) {
  const std::string damaged =
      encodeDepartmentList(verkaufLager(), CharacterSet::ascii).substr(0, 19);
  writeFile(dir() + "LUMO.ABT", damaged);
  MasterData data;
  EXPECT_FALSE(loadLists(dir(), &data));
  EXPECT_EQ(data.departments.count(), 1);
  ASSERT_EQ(recorder_.shown().size(), 1u);
  EXPECT_NE(recorder_.shown()[0].text.find("LUMO.ABT"), std::string::npos);
  EXPECT_EQ(recorder_.shown()[0].caption, "Achtung!");
  EXPECT_EQ(contentsOf(dir() + "LUMO.ABT"), damaged);

  ASSERT_TRUE(saveList(dir(), data.departments));
  EXPECT_EQ(contentsOf(dir() + "LUMO.AB~"), damaged);
}

// Whichever step of the save fails, saveList must return false and LUMO.ABT must keep its earlier
// bytes.
TEST_F(MasterFilesTest, FailedWriteLeavesTheOldFile) {
  MasterData data;
  data.departments = verkaufLager();
  ASSERT_TRUE(saveList(dir(), data.departments));
  const std::string before = contentsOf(dir() + "LUMO.ABT");

  using Op = FaultFileSystem::Op;
  for (Op op : {Op::create, Op::write, Op::sync, Op::rename}) {
    // Fresh objects for each operation, so no fault carries over. The scope is declared last and
    // therefore ends before the file systems it refers to.
    PosixFileSystem posix;
    FaultFileSystem faulty(posix);
    ScopedFileSystem scope(faulty);
    faulty.failAt(op, 1, kIoWriteFault, 1000);
    data.departments.add({"Neu", 2});
    EXPECT_FALSE(saveList(dir(), data.departments)) << static_cast<int>(op);
    EXPECT_EQ(contentsOf(dir() + "LUMO.ABT"), before) << static_cast<int>(op);
    // Puts the list back to two departments, otherwise each round would add another Neu with the
    // same id.
    data.departments.removeId(2);
  }
}

// Stops the writes after 0 to 11 of them. The file must then hold either the old 28 bytes or the
// new 36, since a half-written file matches neither.
TEST_F(MasterFilesTest, CrashDuringSaveLeavesOldOrNewFile) {
  MasterData data;
  data.departments = verkaufLager();
  ASSERT_TRUE(saveList(dir(), data.departments));
  const std::string before = contentsOf(dir() + "LUMO.ABT");
  DepartmentList changed = verkaufLager();
  changed.add({"Neu", 2});
  const std::string after = encodeDepartmentList(changed, CharacterSet::ascii);

  for (int writes = 0; writes < 12; ++writes) {
    {
      PosixFileSystem posix;
      FaultFileSystem faulty(posix);
      ScopedFileSystem scope(faulty);
      faulty.stopWritesAfter(writes);
      DepartmentList list = changed;
      // The result is ignored on purpose: whether the save succeeds depends on how many writes
      // were let through.
      saveList(dir(), list);
    }
    // Read after the inner block has ended, so the comparison no longer goes through the faulty
    // file system.
    const std::string now = contentsOf(dir() + "LUMO.ABT");
    EXPECT_TRUE(now == before || now == after) << writes;
    writeFile(dir() + "LUMO.ABT", before);
  }
}

// The file is written before the faulty file system takes over. Cancel ends the load with false
// and an empty list, without the stale entry; a retry reads the same file again and finds both
// departments.
TEST_F(MasterFilesTest, UnreadableFileAsksAndStartsEmpty) {
  writeFile(dir() + "LUMO.ABT", encodeDepartmentList(verkaufLager(), CharacterSet::ascii));
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  ScopedFileSystem scope(faulty);
  faulty.failAt(FaultFileSystem::Op::read, 1, kIoReadFault);
  recorder_.answerRetry(answerCancel);
  DepartmentList list;
  list.add({"stale", 9});
  EXPECT_FALSE(loadDepartmentList(dir(), &list));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(recorder_.shown().size(), 1u);
  EXPECT_EQ(recorder_.shown()[0].caption, "Fehler beim Lesen - Wiederholen?");
  EXPECT_EQ(recorder_.shown()[0].text, dir() + "LUMO.ABT");

  // Yes reads it again.
  faulty.reset();
  recorder_.clear();
  faulty.failAt(FaultFileSystem::Op::read, 1, kIoReadFault);
  recorder_.answerRetry(answerRetry);
  EXPECT_TRUE(loadDepartmentList(dir(), &list));
  EXPECT_EQ(list.count(), 2);
}
