// The UID file beside the store: UIDs survive reopening, edits and packing,
// a deleted appointment's number never passes its UID on, undoing the run
// puts the file back, and a damaged file is reported and left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/fault_file_system.h"
#include "store/packing.h"
#include "store_fixture.h"

namespace {

class AppointmentUidsTest : public StoreFixture {
 protected:
  // Reads the record anew, so a UID is looked up against what the store holds now and not against
  // an older copy in the test.
  Appointment stored(std::int32_t number) {
    Appointment a;
    a.recordNumber = number;
    EXPECT_TRUE(store_->readAppointment(&a));
    return a;
  }
  // Not a mere lookup: uidFor makes a UID when the record has none. Where a test must not create
  // one, it uses existingUid or recordFor.
  std::string uidOf(std::int32_t number) {
    std::string uid;
    EXPECT_TRUE(store_->uids().uidFor(stored(number), &uid)) << store_->uids().problem();
    return uid;
  }
  // A failing ASSERT leaves only this helper; the calling test goes on.
  void remove(std::int32_t number) {
    Appointment a = stored(number);
    a.deleteMark = 1;
    ASSERT_TRUE(store_->storeAppointment(a));
  }
  std::string fileText() {
    std::ifstream in(path(kUidFileName), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& text) {
    // The temporary stream replaces the old content and is closed at the end of the statement, so
    // the text is on disk when the caller continues.
    std::ofstream(path(kUidFileName), std::ios::binary) << text;
  }
};

TEST_F(AppointmentUidsTest, AUidStaysThroughReopenEditAndPacking) {
  const std::int32_t first = add(makeAppointment(kMonday, 480, 30, 1, "Erster"));
  const std::int32_t second = add(makeAppointment(kMonday, 600, 30, 1, "Zweiter"));
  const std::int32_t third = add(makeAppointment(kMonday, 700, 30, 1, "Dritter"));
  EXPECT_FALSE(fileSystem().exists(path(kUidFileName)));  // made at first use only
  const std::string uid2 = uidOf(second);
  const std::string uid3 = uidOf(third);
  EXPECT_NE(uid2, uid3);
  EXPECT_EQ(uidOf(second), uid2);

  reopenStore();
  EXPECT_EQ(uidOf(second), uid2);
  Appointment edited = stored(second);
  edited.record.setText("Zweiter, verschoben");
  edited.record.startTime = 610;
  ASSERT_TRUE(store_->storeAppointment(edited));
  EXPECT_EQ(uidOf(second), uid2);

  // Frees record 1 and so makes the gap that packing closes. Without it no record would move and
  // the UIDs would have nothing to follow.
  remove(first);
  store_->acceptChanges();
  prompts_.answer(MessageResult::yes);
  ASSERT_EQ(packStore(*store_, {}), PackResult::packed);
  // Records 2 and 3 are now 1 and 2, and their UIDs went with them.
  EXPECT_EQ(stored(1).record.textString(), "Zweiter, verschoben");
  EXPECT_EQ(uidOf(1), uid2);
  EXPECT_EQ(uidOf(2), uid3);
  EXPECT_EQ(store_->uids().recordFor(uid3), 2);
}

TEST_F(AppointmentUidsTest, AReusedRecordNumberGetsANewUid) {
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Alt"));
  const std::string old = uidOf(n);
  remove(n);
  // 0 means that no record has this UID. The entry must leave the file at once too, not only
  // memory, or a later load would bring it back.
  EXPECT_EQ(store_->uids().recordFor(old), 0);
  EXPECT_EQ(fileText().find(old), std::string::npos);
  const std::int32_t again = add(makeAppointment(kMonday, 480, 30, 1, "Neu"));
  // Stops the test if another number comes, because the comparison below would then prove nothing
  // about reuse.
  ASSERT_EQ(again, n);  // the freed number is taken first
  EXPECT_NE(uidOf(again), old);
}

TEST_F(AppointmentUidsTest, AnEntryThatNoLongerMatchesItsRecordIsNotTrusted) {
  // As if the DOS edition had changed the record without knowing the file.
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Termin"));
  const std::string uid = uidOf(n);
  // Changed in memory only and never stored, so the UID table is not told. The record number still
  // agrees with the entry; only the content differs.
  Appointment behind = stored(n);
  behind.record.setText("Anderer Termin");
  ASSERT_TRUE(store_->uids().load());
  EXPECT_EQ(store_->uids().existingUid(behind), "");
  std::string fresh;
  ASSERT_TRUE(store_->uids().uidFor(behind, &fresh));
  EXPECT_NE(fresh, uid);
}

TEST_F(AppointmentUidsTest, AssignedUidsMoveAndUndoingTheRunPutsTheFileBack) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  ASSERT_TRUE(store_->uids().assign(stored(a), "peer-1@example.org"));
  store_->closeStore(false);
  const std::string before = fileText();
  openStore();
  add(makeAppointment(kMonday, 700, 30, 1, "C"));  // the run's first change: backup and snapshot
  // A UID belongs to one record at a time, so giving it to B takes it from A.
  ASSERT_TRUE(store_->uids().assign(stored(b), "peer-1@example.org"));
  EXPECT_EQ(store_->uids().recordFor("peer-1@example.org"), b);
  EXPECT_EQ(store_->uids().existingUid(stored(a)), "");
  // Drops the UID altogether, so that undoing the run has to bring back an entry that neither
  // record holds any more.
  remove(b);
  prompts_.answer(MessageResult::no);  // "Änderungen ... speichern?" No
  ASSERT_TRUE(store_->closeStore(true));
  EXPECT_EQ(fileText(), before);
  openStore();
  EXPECT_EQ(store_->uids().recordFor("peer-1@example.org"), a);
}

TEST_F(AppointmentUidsTest, AFailedRewriteLeavesTheFileAsItWas) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string uidA = uidOf(a);
  const std::string before = fileText();
  {
    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    ScopedFileSystem scoped(faults);
    // The new content goes into a .tmp file that is then renamed over the old one. Failing the
    // rename tests the last step, when the temporary file is already there and has to be removed
    // again.
    faults.failAt(FaultFileSystem::Op::rename, 1, kIoWriteFault);
    prompts_.answerRetry(answerCancel);
    std::string uid;
    EXPECT_FALSE(store_->uids().uidFor(stored(b), &uid));
    EXPECT_NE(store_->uids().problem().find(kUidFileName), std::string::npos);
  }
  EXPECT_EQ(fileText(), before);
  EXPECT_FALSE(fileSystem().exists(path(kUidFileName) + ".tmp"));
  // What memory held is read again from the file: B has no UID yet, A keeps its own.
  EXPECT_EQ(store_->uids().existingUid(stored(b)), "");
  EXPECT_EQ(uidOf(a), uidA);
  // With the failing file system out of scope, the same request succeeds; one failure does not
  // block the table.
  EXPECT_NE(uidOf(b), "");
}

// One damaged file: the name for the test, its whole text, and the words naming the line that the
// problem message must contain.
struct DamagedCase {
  const char* name;
  const char* text;
  const char* line;
};

// GoogleTest finds this by its name and prints the case name in messages instead of the bytes of
// the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedUidFile : public AppointmentUidsTest,
                       public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedUidFile, IsReportedWithItsLineAndLeftAlone) {
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Termin"));
  writeFile(GetParam().text);
  // The file was written behind the store's back; reopening makes the store read it.
  reopenStore();
  std::string uid;
  EXPECT_FALSE(store_->uids().uidFor(stored(n), &uid));
  EXPECT_NE(store_->uids().problem().find(GetParam().line), std::string::npos)
      << store_->uids().problem();
  // Deleting the appointment goes on; the damaged file stays as it was.
  remove(n);
  EXPECT_EQ(fileText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedUidFile,
    ::testing::Values(
        DamagedCase{"Header", "LUMO 2\n", "Zeile 1"},
        DamagedCase{"MissingField", "LUMORASK-UID 1\n1\tabc\n", "Zeile 2"},
        DamagedCase{"BadNumber", "LUMORASK-UID 1\nx\t00000000\tu\n", "Zeile 2"},
        DamagedCase{"DoubleUid", "LUMORASK-UID 1\n1\t00000000\tu\n2\t00000000\tu\n", "Zeile 3"},
        DamagedCase{"Unterminated", "LUMORASK-UID 1\n1\t00000000\tu", "Zeile 2"},
        DamagedCase{"Binary", "LUMORASK-UID 1\n1\t00000000\t\x01\n",
                    "Zeile 2"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

}  // namespace
