// The UID file beside the store: UIDs survive reopening, edits and packing,
// a deleted appointment's number never passes its UID on, undoing the run
// puts the file back, and a damaged file is reported and left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "common/fault_file_system.h"
#include "store/packing.h"
#include "store_fixture.h"

namespace {

// Exercises the file that gives appointments lasting UIDs, through a real store in a temporary
// directory. The helpers read a record, ask the store for its UID and look at the raw bytes of the
// file. An entry ties a UID to a record number and a fingerprint of the record, so tests change
// one side and watch the other. A second AppointmentUids on the same directory shows what is on
// file, apart from what the store holds in memory. The later tests take the export's path,
// StreamedUids, whose calls go in the order open, note, commit, uidFor.
class AppointmentUidsTest : public StoreFixture {
 protected:
  // The complete record is needed, not just its number, because the UID lookups compare the
  // record's content with the entry. A failed read is recorded but does not stop the test.
  Appointment stored(std::int32_t number) {
    Appointment a;
    a.recordNumber = number;
    EXPECT_TRUE(store_->readAppointment(&a));
    return a;
  }
  // Asking has a side effect: a record without a UID gets a new one, and that goes to the file.
  // Use existingUid to look without changing anything.
  std::string uidOf(std::int32_t number) {
    std::string uid;
    EXPECT_TRUE(store_->uids().uidFor(stored(number), &uid)) << store_->uids().problem();
    return uid;
  }
  // Deletes by storing the record with its mark set, so the UID entry is dropped on the store's
  // normal write path. The ASSERT leaves this helper, not the calling test.
  void remove(std::int32_t number) {
    Appointment a = stored(number);
    a.deleteMark = 1;
    ASSERT_TRUE(store_->storeAppointment(a));
  }
  // Read in binary so that comparisons are byte for byte. A missing file gives an empty string,
  // the same as an empty one.
  std::string fileText() {
    std::ifstream in(path(kUidFileName), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are out before the next step, but a store that has already loaded the file needs a reopen to
  // see them.
  void writeFile(const std::string& text) {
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

  // From here the UID has to come from the file, since the mapping in memory went with the old
  // store.
  reopenStore();
  EXPECT_EQ(uidOf(second), uid2);
  Appointment edited = stored(second);
  edited.record.setText("Zweiter, verschoben");
  edited.record.startTime = 610;
  // The edit goes through the store, which carries the entry over to the changed content. The same
  // change made behind its back would cost the record its UID, as a later test shows.
  ASSERT_TRUE(store_->storeAppointment(edited));
  EXPECT_EQ(uidOf(second), uid2);

  remove(first);
  store_->acceptChanges();
  // The answer is queued before packStore runs, so that it is there when the question comes.
  prompts_.answer(MessageResult::yes);
  ASSERT_EQ(packStore(*store_, {}), PackResult::packed);
  // Records 2 and 3 are now 1 and 2, and their UIDs went with them.
  EXPECT_EQ(stored(1).record.textString(), "Zweiter, verschoben");
  EXPECT_EQ(uidOf(1), uid2);
  EXPECT_EQ(uidOf(2), uid3);
  // The way back from UID to record must follow the new numbers too: third was record 3 and is now
  // 2.
  EXPECT_EQ(store_->uids().recordFor(uid3), 2);
}

TEST_F(AppointmentUidsTest, AReusedRecordNumberGetsANewUid) {
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Alt"));
  const std::string old = uidOf(n);
  remove(n);
  // 0 stands for no record, which works because record numbers start at 1.
  EXPECT_EQ(store_->uids().recordFor(old), 0);
  AppointmentUids fresh(dir_.path());  // as another program reads the file
  EXPECT_EQ(fresh.recordFor(old), 0);
  const std::int32_t again = add(makeAppointment(kMonday, 480, 30, 1, "Neu"));
  // Without the same number the last check would prove nothing, so the test stops here if the
  // store hands out another.
  ASSERT_EQ(again, n);  // the freed number is taken first
  EXPECT_NE(uidOf(again), old);
}

TEST_F(AppointmentUidsTest, AnEntryThatNoLongerMatchesItsRecordIsNotTrusted) {
  // As if the DOS edition had changed the record without knowing the file.
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Termin"));
  const std::string uid = uidOf(n);
  // This copy is changed in memory and not stored, so the entry still carries the fingerprint of
  // the old text.
  Appointment behind = stored(n);
  behind.record.setText("Anderer Termin");
  ASSERT_TRUE(store_->uids().load());
  // existingUid makes nothing: a record whose fingerprint differs from its entry's gets an empty
  // string. uidFor below then gives that record a new UID instead of the old one.
  EXPECT_EQ(store_->uids().existingUid(behind), "");
  std::string fresh;
  ASSERT_TRUE(store_->uids().uidFor(behind, &fresh));
  EXPECT_NE(fresh, uid);
}

TEST_F(AppointmentUidsTest, AssignedUidsMoveAndUndoingTheRunPutsTheFileBack) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  ASSERT_TRUE(store_->uids().assign(stored(a), "peer-1@example.org"));
  // Closed without the question about saving, so the assignment to a stays and the bytes read next
  // are the state the undo must restore.
  store_->closeStore(false);
  const std::string before = fileText();
  openStore();
  add(makeAppointment(kMonday, 700, 30, 1, "C"));  // the run's first change: backup and snapshot
  // A UID belongs to one record at a time. Assigning it to b takes it from a, so a is left with
  // none while b answers to it.
  ASSERT_TRUE(store_->uids().assign(stored(b), "peer-1@example.org"));
  EXPECT_EQ(store_->uids().recordFor("peer-1@example.org"), b);
  EXPECT_EQ(store_->uids().existingUid(stored(a)), "");
  remove(b);
  prompts_.answer(MessageResult::no);  // "Änderungen ... speichern?" No
  // Answering No takes back the run. The file must then equal the earlier copy byte for byte, and
  // the UID leads to a again although b held it and was deleted meanwhile.
  ASSERT_TRUE(store_->closeStore(true));
  EXPECT_EQ(fileText(), before);
  openStore();
  EXPECT_EQ(store_->uids().recordFor("peer-1@example.org"), a);
}

// The same when the run folded the journal into a new file meanwhile.
TEST_F(AppointmentUidsTest, UndoingTheRunAfterAFoldPutsTheFileBack) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string uidA = uidOf(a);
  store_->closeStore(false);
  const std::string before = fileText();
  openStore();
  // Set after openStore, on the store that makes the changes. With 1 the journal is folded after
  // one line, so the file is built anew during the run and cutting off appended lines would not be
  // enough to undo it.
  store_->uids().foldJournalAt(1);
  add(makeAppointment(kMonday, 700, 30, 1, "C"));
  uidOf(b);
  ASSERT_TRUE(store_->uids().assign(stored(a), "peer-2@example.org"));
  // Makes sure the run did change the file; otherwise the equality after the undo would hold for
  // no reason.
  ASSERT_NE(fileText(), before);
  prompts_.answer(MessageResult::no);
  ASSERT_TRUE(store_->closeStore(true));
  EXPECT_EQ(fileText(), before);
  openStore();
  EXPECT_EQ(uidOf(a), uidA);
}

TEST_F(AppointmentUidsTest, AFailedRewriteLeavesTheFileAsItWas) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string uidA = uidOf(a);
  const std::string before = fileText();
  {
    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    // Declared after faults, so it is destroyed first and the normal file system is back before
    // the failing one goes away.
    ScopedFileSystem scoped(faults);
    faults.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
    // The failed write leads to a retry question. Cancel makes uidFor give up and return false,
    // with the file named in its problem text.
    prompts_.answerRetry(answerCancel);
    // Read through the failing file system, as another program would.
    AppointmentUids other(dir_.path());
    std::string uid;
    EXPECT_FALSE(other.uidFor(stored(b), &uid));
    EXPECT_NE(other.problem().find(kUidFileName), std::string::npos);
  }
  EXPECT_EQ(fileText(), before);
  // The new content is prepared under this name beside the file, and a failed attempt must clear
  // it away.
  EXPECT_FALSE(fileSystem().exists(path(kUidFileName) + ".tmp"));
  // What memory held is read again from the file: B has no UID yet, A keeps its own.
  EXPECT_EQ(store_->uids().existingUid(stored(b)), "");
  EXPECT_EQ(uidOf(a), uidA);
  // With the fault gone, the same request succeeds.
  EXPECT_NE(uidOf(b), "");
}

// The journal is folded into a new base now and then (here after every
// third line): whatever happened between the folds (new UIDs, a UID that
// moves, deletes, an edit, packing), another reading of the file finds
// every entry both ways, and no other.
TEST_F(AppointmentUidsTest, FoldsKeepEveryEntryBothWays) {
  store_->uids().foldJournalAt(3);
  std::vector<std::int32_t> numbers;
  // Twelve appointments over five days, with no two in the same slot: i = 7 falls on kMonday + 2
  // at 480 + 60 = 540.
  for (int i = 0; i < 12; ++i)
    numbers.push_back(add(makeAppointment(kMonday + i % 5, 480 + 60 * (i / 5), 30, 1,
                                          "T" + std::to_string(i))));
  // The expected mapping, kept by hand next to the store's own. A step that moves or drops a UID
  // is repeated here; the edit of numbers[9] is not, because an edit keeps the UID.
  std::map<std::int32_t, std::string> uids;
  for (std::int32_t n : numbers) uids[n] = uidOf(n);
  ASSERT_TRUE(store_->uids().assign(stored(numbers[2]), "peer@example.org"));
  ASSERT_TRUE(store_->uids().assign(stored(numbers[5]), "peer@example.org"));  // moves on
  uids.erase(numbers[2]);
  uids[numbers[5]] = "peer@example.org";
  remove(numbers[0]);
  remove(numbers[7]);
  uids.erase(numbers[0]);
  uids.erase(numbers[7]);
  Appointment edited = stored(numbers[9]);
  edited.record.setText("T9, geändert");
  ASSERT_TRUE(store_->storeAppointment(edited));
  // Compares a new reading of the file with the expected mapping. A record missing from expected
  // must have no UID at all, which catches an entry that a fold brought back; the others are
  // looked up in both directions.
  auto check = [&](const std::map<std::int32_t, std::string>& expected,
                   const std::vector<std::int32_t>& records) {
    AppointmentUids fresh(dir_.path());
    ASSERT_TRUE(fresh.load()) << fresh.problem();
    for (std::int32_t n : records) {
      auto it = expected.find(n);
      EXPECT_EQ(fresh.existingUid(stored(n)), it == expected.end() ? "" : it->second) << n;
      if (it != expected.end()) {
        EXPECT_EQ(fresh.recordFor(it->second), n);
      }
    }
  };
  // Both deleted records are left out, but numbers[2] stays in: it still exists and must be found
  // without a UID.
  std::vector<std::int32_t> live;
  for (std::int32_t n : numbers) {
    if (n != numbers[0] && n != numbers[7]) live.push_back(n);
  }
  check(uids, live);

  store_->acceptChanges();
  prompts_.answer(MessageResult::yes);
  ASSERT_EQ(packStore(*store_, {}), PackResult::packed);
  std::map<std::int32_t, std::string> packed;
  std::vector<std::int32_t> renumbered;
  // Packing closes the gaps and keeps the order, so live[i] becomes record i + 1. With records 1
  // and 8 deleted, 2 becomes 1, 7 becomes 6 and 9 becomes 7.
  for (std::size_t i = 0; i < live.size(); ++i) {
    const std::int32_t now = static_cast<std::int32_t>(i) + 1;
    renumbered.push_back(now);
    // The count comes first because operator[] would insert an empty UID for the record that lost
    // its own.
    if (uids.count(live[i])) packed[now] = uids[live[i]];
  }
  check(packed, renumbered);
}

// A crash can cut the last line of an append: it is left out, and the
// next append writes over it.
TEST_F(AppointmentUidsTest, ALineACrashCutIsLeftOutAndWrittenOver) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string uidA = uidOf(a);
  store_->closeStore(false);
  { std::ofstream(path(kUidFileName), std::ios::binary | std::ios::app) << "+\t2\t0000"; }
  // The file now ends in the start of an entry for record 2, with no newline. Opening must accept
  // it and keep the whole lines before it.
  reopenStore();
  EXPECT_EQ(uidOf(a), uidA);
  const std::string uidB = uidOf(b);
  AppointmentUids fresh(dir_.path());
  ASSERT_TRUE(fresh.load()) << fresh.problem();
  EXPECT_EQ(fresh.existingUid(stored(a)), uidA);
  EXPECT_EQ(fresh.existingUid(stored(b)), uidB);
  // A shorter line written over a longer rest could leave some of it behind; a newline as the last
  // byte shows that the file ends with a whole line.
  EXPECT_EQ(fileText().back(), '\n');
}

// One damaged file and the complaint it should cause. The pointers are not owned, so the text must
// outlive the test run, and it ends at the first NUL byte.
struct DamagedCase {
  const char* name;
  const char* text;
  const char* line;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside the struct. It
// makes a failure show the case's name.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedUidFile : public AppointmentUidsTest,
                       public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedUidFile, IsReportedWithItsLineAndLeftAlone) {
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "Termin"));
  writeFile(GetParam().text);
  // Reopened so that the store meets the damaged text rather than a mapping it already holds.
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

namespace {

// The export's reading of the file: 16 bytes per entry, the UIDs read from
// the file. It must judge every file as the whole mapping does and leave
// the same file behind.
class StreamedUidsTest : public AppointmentUidsTest {
 protected:
  // Builds one version 1 entry: 4, 0x12345678 and "alt@peer" give "4", "12345678" and "alt@peer"
  // with tabs between and a newline at the end. The buffer needs at most 22 bytes: 11 for the
  // number, 8 hex digits, two tabs and the NUL.
  std::string line(std::int32_t number, std::uint32_t fingerprint, const std::string& uid) {
    char head[32];
    std::snprintf(head, sizeof head, "%d\t%08x\t", number, fingerprint);
    return head + uid + "\n";
  }
  // Takes the fingerprint from the stored record, so the entry matches. The record must be in the
  // store first and unchanged afterwards.
  std::string lineOf(std::int32_t number, const std::string& uid) {
    return line(number, uidFingerprint(stored(number).record), uid);
  }
};

TEST_F(StreamedUidsTest, KeepsWhatMatchesRenewsWhatIsStaleAndUpgradesTheFile) {
  for (int i = 0; i < 5; ++i) add(makeAppointment(kMonday, 480 + 60 * i, 30, 1, "T"));
  // Out of record order (a file another program wrote), 4 stale, 5 not
  // exported, 2 without an entry.
  writeFile("LUMORASK-UID 1\n" + lineOf(3, "drei@peer") + lineOf(1, "eins@peer") +
            line(4, 0x12345678, "alt@peer") + line(5, 0x12345678, "fuenf@peer"));
  reopenStore();
  StreamedUids uids(store_->uids());
  ASSERT_TRUE(uids.open()) << uids.problem();
  // Noted out of order and with 2 twice: neither may upset the result, and a repeated record still
  // gets one UID.
  for (int n : {4, 2, 1, 3, 2}) ASSERT_TRUE(uids.note(stored(n)));
  ASSERT_TRUE(uids.commit()) << uids.problem();
  std::map<int, std::string> given;
  for (int n : {1, 2, 3, 4}) ASSERT_TRUE(uids.uidFor(stored(n), &given[n])) << uids.problem();
  EXPECT_EQ(given[1], "eins@peer");
  EXPECT_EQ(given[3], "drei@peer");
  EXPECT_NE(given[4], "alt@peer");
  EXPECT_NE(given[2], given[4]);
  // rfind with position 0 looks at the start of the text only, so this is a prefix test.
  EXPECT_EQ(fileText().rfind("LUMORASK-UID 2\n", 0), 0u);
  // Another reading of the new file agrees, the stale entry of 5 included.
  AppointmentUids fresh(dir_.path());
  for (int n : {1, 2, 3, 4}) EXPECT_EQ(fresh.existingUid(stored(n)), given[n]);
  // Record 5 was not noted, so its stale entry is carried over untouched. The stale entry of 4 was
  // noted and replaced, so its old UID leads nowhere.
  EXPECT_EQ(fresh.recordFor("fuenf@peer"), 5);
  EXPECT_EQ(fresh.recordFor("alt@peer"), 0);
}

TEST_F(StreamedUidsTest, WithNothingNewTheFileIsNotWritten) {
  const std::int32_t n = add(makeAppointment(kMonday, 480, 30, 1, "T"));
  const std::string uid = uidOf(n);
  struct stat before {};
  ASSERT_EQ(::stat(path(kUidFileName).c_str(), &before), 0);
  StreamedUids uids(store_->uids());
  ASSERT_TRUE(uids.open());
  ASSERT_TRUE(uids.note(stored(n)));
  ASSERT_TRUE(uids.commit());
  std::string given;
  ASSERT_TRUE(uids.uidFor(stored(n), &given));
  EXPECT_EQ(given, uid);
  struct stat after {};
  ASSERT_EQ(::stat(path(kUidFileName).c_str(), &after), 0);
  // A rewrite that puts a new file in place of the old one would show as another inode.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(StreamedUidsTest, AStoreOpenedForReadingMakesNewUidsForTheRunOnly) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string uidA = uidOf(a);
  // Read now, because stored() needs store_, which is gone before the reader opens.
  const Appointment storedA = stored(a), storedB = stored(b);
  store_->closeStore(false);
  store_.reset();
  const std::string before = fileText();
  auto reader = AppointmentStore::openForReading(dir_.path());
  ASSERT_NE(reader, nullptr);
  std::string firstB;
  // Both rounds share the reader's AppointmentUids. The UID made for b in the first must be found
  // again by the second, although it is not in the file.
  for (int run = 0; run < 2; ++run) {
    StreamedUids uids(reader->uids());
    ASSERT_TRUE(uids.open()) << uids.problem();
    ASSERT_TRUE(uids.note(storedA));
    ASSERT_TRUE(uids.note(storedB));
    ASSERT_TRUE(uids.commit()) << uids.problem();
    std::string gotA, gotB;
    ASSERT_TRUE(uids.uidFor(storedA, &gotA));
    ASSERT_TRUE(uids.uidFor(storedB, &gotB));
    EXPECT_EQ(gotA, uidA);
    EXPECT_NE(gotB, "");
    if (run == 0) firstB = gotB;
    EXPECT_EQ(gotB, firstB);  // the same again within the run
  }
  EXPECT_EQ(fileText(), before);
}

// A version 1 file is read as it is by a reader, never upgraded: the UIDs
// it lacks are made in the run's own copy.
TEST_F(StreamedUidsTest, AReaderLeavesAVersion1FileAsItIs) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  const std::string v1 = "LUMORASK-UID 1\n" + lineOf(a, "eins@peer");
  writeFile(v1);
  const Appointment storedA = stored(a), storedB = stored(b);
  store_->closeStore(false);
  store_.reset();
  auto reader = AppointmentStore::openForReading(dir_.path());
  ASSERT_NE(reader, nullptr);
  StreamedUids uids(reader->uids());
  ASSERT_TRUE(uids.open()) << uids.problem();
  ASSERT_TRUE(uids.note(storedA));
  ASSERT_TRUE(uids.note(storedB));
  ASSERT_TRUE(uids.commit()) << uids.problem();
  std::string gotA, gotB, again;
  ASSERT_TRUE(uids.uidFor(storedA, &gotA));
  ASSERT_TRUE(uids.uidFor(storedB, &gotB));
  ASSERT_TRUE(uids.uidFor(storedB, &again));
  EXPECT_EQ(gotA, "eins@peer");
  EXPECT_NE(gotB, "");
  EXPECT_EQ(again, gotB);
  EXPECT_EQ(fileText(), v1);
}

TEST_F(StreamedUidsTest, AFailedRewriteLeavesTheFileAsItWas) {
  const std::int32_t a = add(makeAppointment(kMonday, 480, 30, 1, "A"));
  const std::int32_t b = add(makeAppointment(kMonday, 600, 30, 1, "B"));
  // Gives the file one entry, so that the failing run has something to replace and before is not
  // empty.
  uidOf(a);
  ::chmod(path(kUidFileName).c_str(), 0640);
  const std::string before = fileText();
  {
    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    ScopedFileSystem scoped(faults);
    faults.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
    prompts_.answerRetry(answerCancel);
    AppointmentUids other(dir_.path());
    StreamedUids uids(other);
    ASSERT_TRUE(uids.open());
    // The fault may surface in note or in commit, depending on when the writing starts; either one
    // counts as the failure.
    EXPECT_FALSE(uids.note(stored(b)) && uids.commit());
    EXPECT_NE(uids.problem().find(kUidFileName), std::string::npos);
  }
  EXPECT_EQ(fileText(), before);
  std::vector<std::string> names;
  ASSERT_EQ(fileSystem().listFiles(dir_.path(), &names), kIoOk);
  // The failed run must not leave a work file whose name starts with WG in the store's directory.
  for (const std::string& name : names) EXPECT_NE(name.rfind("WG", 0), 0u) << name;
  // Written at last, the file keeps the mode the user gave it.
  StreamedUids uids(store_->uids());
  ASSERT_TRUE(uids.open());
  ASSERT_TRUE(uids.note(stored(b)));
  ASSERT_TRUE(uids.commit()) << uids.problem();
  struct stat st {};
  ASSERT_EQ(::stat(path(kUidFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The UID's length of 1001 characters is all that sets this entry apart. It is a named string
// because the LongUid case keeps just the pointer from c_str().
const std::string kLongUidFile = "LUMORASK-UID 1\n1\t00000000\t" + std::string(1001, 'u') + "\n";

class DamagedFileForExport : public StreamedUidsTest,
                             public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileForExport, IsReportedAsTheWholeMappingReportsIt) {
  add(makeAppointment(kMonday, 480, 30, 1, "Termin"));
  writeFile(GetParam().text);
  reopenStore();
  // The whole mapping reads the file first and sets the message that the streamed reading must
  // repeat word for word.
  ASSERT_FALSE(store_->uids().load());
  StreamedUids uids(store_->uids());
  EXPECT_FALSE(uids.open());
  EXPECT_EQ(uids.problem(), store_->uids().problem());
  EXPECT_NE(uids.problem().find(GetParam().line), std::string::npos) << uids.problem();
  EXPECT_EQ(fileText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileForExport,
    ::testing::Values(
        DamagedCase{"Empty", "", "Zeile 0"},
        DamagedCase{"Header", "LUMO 2\n", "Zeile 1"},
        DamagedCase{"MissingField", "LUMORASK-UID 1\n1\tabc\n", "Zeile 2"},
        DamagedCase{"BadNumber", "LUMORASK-UID 1\nx\t00000000\tu\n", "Zeile 2"},
        DamagedCase{"ZeroNumber", "LUMORASK-UID 1\n0\t00000000\tu\n", "Zeile 2"},
        DamagedCase{"BadFingerprint", "LUMORASK-UID 1\n1\t0000000g\tu\n", "Zeile 2"},
        DamagedCase{"DoubleRecord", "LUMORASK-UID 1\n2\t00000000\tu\n1\t00000000\tv\n"
                                    "2\t00000000\tw\n", "Zeile 4"},
        DamagedCase{"DoubleUid", "LUMORASK-UID 1\n1\t00000000\tu\n2\t00000000\tu\n", "Zeile 3"},
        DamagedCase{"DoubleBeforeBadLine",
                    "LUMORASK-UID 1\n1\t00000000\tu\n2\t00000000\tu\nx\t0\tv\n", "Zeile 3"},
        DamagedCase{"BadLineBeforeDouble",
                    "LUMORASK-UID 1\n1\t00000000\tu\nx\t0\tv\n2\t00000000\tu\n", "Zeile 3"},
        DamagedCase{"DoubleRecordAndUidOnOneLine",
                    "LUMORASK-UID 1\n1\t00000000\tu\n1\t00000000\tu\n", "Zeile 3"},
        DamagedCase{"Unterminated", "LUMORASK-UID 1\n1\t00000000\tu", "Zeile 2"},
        DamagedCase{"LongUid", kLongUidFile.c_str(), "Zeile 2"},
        DamagedCase{"Binary", "LUMORASK-UID 1\n1\t00000000\t\x01\n", "Zeile 2"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

}  // namespace
