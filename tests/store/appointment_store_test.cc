// The appointment store: notifications, the run's backup and the final
// question, rebuilding at open, the order of lists, clashes while storing.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fault_file_system.h"
#include "common/file_copy.h"
#include "store/appointment_keys.h"
#include "store/before_image_file.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"
#include "store_test_support.h"

namespace {

class AppointmentStoreTest : public StoreFixture {};

// A change is reported as the removal of the old state followed by the addition of the new one, so
// a listener needs no separate case for it.
TEST_F(AppointmentStoreTest, NotificationsForAddChangeAndDelete) {
  RecordingListener first, second;
  store_->addListener(&first);
  store_->addListener(&second);

  Appointment a = makeAppointment(kMonday, -1, 5, 1, "neu");
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(first.events, (std::vector<std::string>{"+neu"}));
  // The record number is already assigned when the listener is called, and storeAppointment has
  // written it into the caller's copy. That number makes the next store a change and not a second
  // appointment.
  EXPECT_EQ(first.numbers, (std::vector<std::int32_t>{a.recordNumber}));

  a.record.setText("anders");
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(first.events, (std::vector<std::string>{"+neu", "-neu", "+anders"}));

  // Deleting goes through storeAppointment as well, with the mark set.
  a.deleteMark = 1;
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(first.events, (std::vector<std::string>{"+neu", "-neu", "+anders", "-anders"}));
  EXPECT_EQ(second.events, first.events);
  EXPECT_TRUE(allTexts().empty());
}

TEST_F(AppointmentStoreTest, ListenersAreToldInRegistrationOrder) {
  std::vector<int> order;
  struct Tagged : StoreListener {
    Tagged(std::vector<int>* o, int t) : order(o), tag(t) {}
    void appointmentRemoved(const Appointment&) override {}
    void appointmentAdded(const Appointment&) override { order->push_back(tag); }
    std::vector<int>* order;
    int tag;
  } one(&order, 1), two(&order, 2), three(&order, 3);
  // Registered as two, one, three; with one taken out again, the others must keep their relative
  // order.
  store_->addListener(&two);
  store_->addListener(&one);
  store_->addListener(&three);
  store_->removeListener(&one);
  add(makeAppointment(kMonday, -1, 5, 1, "x"));
  EXPECT_EQ(order, (std::vector<int>{2, 3}));
}

// Follows the backup through two rounds, one ended by acceptChanges and one by closing the store.
// Each time the backup must equal the data file as it was before the first change of that round.
TEST_F(AppointmentStoreTest, BackupHoldsTheFileFromBeforeTheFirstChange) {
  add(makeAppointment(kMonday, -1, 5, 1, "alt"));
  // Begins a new run, so that the file holding just the first appointment is the state the backup
  // must preserve.
  reopenStore();
  const std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));
  const std::vector<std::uint8_t> earlier = fileBytes(path(kBackupFileName));

  // During the run only the records it writes are kept (the before-image
  // file); LUMO.TE~ is still the one of the run before.
  add(makeAppointment(kMonday, -1, 5, 1, "eins"));
  EXPECT_TRUE(store_->backupWritten());
  EXPECT_TRUE(std::filesystem::exists(path(kBeforeImageFileName)));
  EXPECT_LT(std::filesystem::file_size(path(kBeforeImageFileName)), 2 * before.size());
  EXPECT_EQ(fileBytes(path(kBackupFileName)), earlier);
  add(makeAppointment(kMonday, -1, 5, 1, "zwei"));

  // acceptChanges makes LUMO.TE~ whole: the file from before the first
  // change; the next change takes a fresh backup.
  store_->acceptChanges();
  EXPECT_FALSE(store_->dirty());
  EXPECT_EQ(fileBytes(path(kBackupFileName)), before);
  EXPECT_FALSE(std::filesystem::exists(path(kBeforeImageFileName)));
  // From here on this is the state to return to, no longer the one at the start of the run.
  const std::vector<std::uint8_t> accepted = fileBytes(path(kDataFileName));
  add(makeAppointment(kMonday, -1, 5, 1, "drei"));
  Appointment changed = makeAppointment(kMonday, -1, 5, 1, "vier");
  // Naming an existing record overwrites it in place. Restoring the earlier file therefore needs
  // the old contents of that record, not just the old file length.
  changed.recordNumber = 1;
  ASSERT_TRUE(store_->storeAppointment(changed));

  // At the end of the run LUMO.TE~ is the full copy from before its first
  // change.
  EXPECT_TRUE(store_->closeStore(false));
  EXPECT_EQ(fileBytes(path(kBackupFileName)), accepted);
  EXPECT_FALSE(std::filesystem::exists(path(kBeforeImageFileName)));
}

// After "No" the data file must be byte for byte what it was when the run began, with indexes that
// fit it again.
TEST_F(AppointmentStoreTest, NoInTheFinalQuestionPutsTheFileBack) {
  add(makeAppointment(kMonday, -1, 5, 1, "bleibt"));
  reopenStore();
  const std::vector<std::uint8_t> before = fileBytes(path(kDataFileName));

  Appointment gone = makeAppointment(kMonday, 600, 30, 1, "verworfen");
  ASSERT_TRUE(store_->storeAppointment(gone));
  prompts_.answer(MessageResult::no);
  EXPECT_TRUE(store_->closeStore(true));
  EXPECT_EQ(prompts_.shown().back().caption, "Achtung!");
  EXPECT_EQ(fileBytes(path(kDataFileName)), before);
  EXPECT_EQ(fileBytes(path(kDataFileName)), fileBytes(path(kBackupFileName)));

  std::vector<std::string> faults;
  // Putting back the data file alone would leave index keys for the discarded appointment, so the
  // files and their keys are checked before the store is opened again.
  EXPECT_TRUE(storeFilesAgree(dir_.path()));
  EXPECT_TRUE(checkStoreKeys(dir_.path(), &faults)) << faults.front();
  openStore();
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"bleibt"}));
}

// Cancel makes closeStore return false with the store still open. Changes made before and after it
// are both kept by the later "Yes".
TEST_F(AppointmentStoreTest, CancelInTheFinalQuestionKeepsTheStoreUsable) {
  add(makeAppointment(kMonday, -1, 5, 1, "eins"));
  prompts_.answer(MessageResult::cancel);
  EXPECT_FALSE(store_->closeStore(true));
  EXPECT_TRUE(store_->isOpen());
  add(makeAppointment(kMonday, -1, 5, 1, "zwei"));
  prompts_.answer(MessageResult::yes);
  EXPECT_TRUE(store_->closeStore(true));
  openStore();
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"eins", "zwei"}));
}

// A backup copy that fails must not let "No" put back the backup of an
// earlier run: the user is told and the changes stay.
TEST_F(AppointmentStoreTest, NoWithoutThisRunsBackupKeepsTheChanges) {
  add(makeAppointment(kMonday, -1, 5, 1, "frueher"));
  reopenStore();
  // Contents that differ from the real data file, so that the comparison at the end can tell
  // whether this backup was replaced.
  writeFileBytes(path(kBackupFileName), std::vector<std::uint8_t>(136, 0));  // a stale backup
  const std::vector<std::uint8_t> stale = fileBytes(path(kBackupFileName));

  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  {
    // The fault covers just the change itself; closing and reopening below run on the normal file
    // system.
    ScopedFileSystem scope(faults);
    faults.failAt(FaultFileSystem::Op::create, 1, kIoAccessDenied);  // LUMO.TE~
    add(makeAppointment(kMonday, -1, 5, 1, "heute"));
  }
  // The appointment is stored although its backup could not be made, as the reopened store shows
  // at the end.
  EXPECT_FALSE(store_->backupWritten());
  // Drops the prompts from the failed backup, so that the two counted below are the final question
  // and the notice that follows it.
  prompts_.clear();
  prompts_.answer(MessageResult::no);
  EXPECT_TRUE(store_->closeStore(true));
  ASSERT_EQ(prompts_.shown().size(), 2u);
  EXPECT_NE(prompts_.shown()[1].text.find("nicht r"), std::string::npos);
  EXPECT_EQ(fileBytes(path(kBackupFileName)), stale);
  openStore();
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"frueher", "heute"}));
}

// Each round spoils one index of a closed store in a different way, opens the store and expects
// the lists to be complete again.
TEST_F(AppointmentStoreTest, IndexesAreRebuiltWhenTheyDoNotMatch) {
  add(makeAppointment(kMonday, 480, 30, 1, "a"));
  add(makeAppointment(kMonday + 1, -1, 5, 2, "b"));
  store_->closeStore(false);
  // The files have to be closed before they are compared and replaced from outside.
  store_.reset();
  ASSERT_TRUE(storeFilesAgree(dir_.path()));

  struct Case {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing; they get the
    // directory as their argument.
    void (*spoil)(const std::string& dir);
  } cases[] = {
      {"empty date index with its own stamp",
       [](const std::string& dir) {
         PageCache cache;
         cache.setup();
         IndexFile empty(cache);
         empty.create(dir + kDateIndexName, 10, true);
         empty.close();
         // Set apart on purpose: written within the clock tick of
         // LUMO.TER's last write, the new file could carry its stamp.
         PosixFileSystem fs;
         std::int64_t stamp = 0;
         fs.stamp(dir + kDataFileName, &stamp);
         fs.setStamp(dir + kDateIndexName, stamp + 1000000000);
       }},
      {"stamps equal but marker left by an interrupted run",
       [](const std::string& dir) {
         PageCache cache;
         cache.setup();
         IndexFile empty(cache);
         empty.create(dir + kAreaIndexName, 10, true);
         empty.close();
         PosixFileSystem fs;
         std::int64_t stamp = 0;
         fs.stamp(dir + kDataFileName, &stamp);
         // With equal stamps the files look as if they belonged together, so the marker has to be
         // what triggers the rebuild.
         fs.setStamp(dir + kAreaIndexName, stamp);
         // An empty file is enough, as it is the marker's presence that counts.
         writeFileBytes(dir + kIndexMarkerName, {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(dir_.path());
    EXPECT_FALSE(storeFilesAgree(dir_.path()));
    openStore();
    EXPECT_EQ(allTexts(), (std::vector<std::string>{"a", "b"}));
    AppointmentList byArea;
    // The upper limit is the largest 32-bit value, which leaves the range of days open at the end.
    // Appointment b is the one in area 2.
    EXPECT_TRUE(store_->listByArea(byArea, 2, 0, 2147483647));
    EXPECT_EQ(byArea.count(), 1);
    store_->closeStore(false);
    store_.reset();
    std::vector<std::string> faults;
    // Closing must leave the files in agreement again, which is also the state the next round
    // starts from.
    EXPECT_TRUE(storeFilesAgree(dir_.path()));
    EXPECT_TRUE(checkStoreKeys(dir_.path(), &faults));
  }
}

// Sorted by day, then by start time, then by text. The three appointments at 10:00 have B in area
// 1 and A in area 2, so the order A, AB, B shows that the text decides and not the area. One
// without a time comes last in its day.
TEST_F(AppointmentStoreTest, ListOrder) {
  add(makeAppointment(kMonday, -1, 5, 1, "ohne Zeit"));
  add(makeAppointment(kMonday, 600, 30, 1, "B"));
  add(makeAppointment(kMonday, 600, 30, 2, "A"));
  add(makeAppointment(kMonday, 600, 30, 3, "AB"));
  add(makeAppointment(kMonday, 480, 30, 1, "frueh"));
  add(makeAppointment(kMonday - 1, 1000, 30, 1, "Vortag"));
  add(makeAppointment(kMonday + 1, 0, 30, 1, "Folgetag"));
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"Vortag", "frueh", "A", "AB", "B", "ohne Zeit",
                                                  "Folgetag"}));

  AppointmentList day;
  ASSERT_TRUE(store_->listByDate(day, kMonday, kMonday));
  // Both limits are the same day and count as included: five of the seven appointments fall on
  // Monday.
  EXPECT_EQ(day.count(), 5);
  EXPECT_EQ(day.at(4).record.textString(), "ohne Zeit");
  EXPECT_EQ(day.listKind, kListAll);
  EXPECT_EQ(day.firstDay, kMonday);
}

// The appointment a week later tells whether the last day is respected: the range up to kMonday +
// 6 leaves it out, and the one up to kMonday + 7 takes it in.
TEST_F(AppointmentStoreTest, RangeQueriesKeepToTheirDepartmentAreaAndDays) {
  add(makeAppointment(kMonday, 600, 30, 1, "d1a1", 1));
  add(makeAppointment(kMonday, 600, 30, 2, "d1a2", 1));
  add(makeAppointment(kMonday, 600, 30, 3, "d2a3", 2));
  add(makeAppointment(kMonday + 7, -1, 5, 1, "d1a1 spaeter", 1));

  AppointmentList dept;
  ASSERT_TRUE(store_->listByDepartment(dept, 1, kMonday, kMonday + 6));
  EXPECT_EQ(dept.count(), 2);
  EXPECT_EQ(dept.listKind, kListOneDepartment);
  EXPECT_EQ(dept.departmentFrom, 1);

  AppointmentList area;
  ASSERT_TRUE(store_->listByArea(area, 1, kMonday, kMonday + 7));
  ASSERT_EQ(area.count(), 2);
  EXPECT_EQ(area.at(1).record.textString(), "d1a1 spaeter");
  EXPECT_EQ(area.listKind, kListOneArea);

  AppointmentList text;
  // The function passed in decides which texts match; the string before it is kept in the list as
  // its textFilter.
  ASSERT_TRUE(store_->listByText(text, "a1", false, [](const std::string& t) {
    return t.find("a1") != std::string::npos;
  }));
  EXPECT_EQ(text.count(), 2);
  EXPECT_EQ(text.textFilter, "a1");
}

// Both would cover the same hour if they had a start, yet no clash question may be asked.
TEST_F(AppointmentStoreTest, AppointmentsWithoutTimeAreNeverChecked) {
  add(makeAppointment(kMonday, -1, 60, 1, "eins"));
  add(makeAppointment(kMonday, -1, 60, 1, "zwei"));
  EXPECT_TRUE(questions_.clashes.empty());
  EXPECT_EQ(allTexts().size(), 2u);
}

// Takes the three ways out of a clash in turn: refusing, shortening and moving. Each builds on
// what the previous one left in the store.
TEST_F(AppointmentStoreTest, ClashIsAdjustedOrRefused) {
  add(makeAppointment(kMonday, 600, 60, 1, "besetzt"));

  // Refused: nothing stored, no notification.
  RecordingListener listener;
  // Added after the first appointment, so its notification does not appear in the events.
  store_->addListener(&listener);
  Appointment same = makeAppointment(kMonday, 600, 30, 1, "gleich");
  EXPECT_FALSE(store_->storeAppointment(same));
  ASSERT_EQ(questions_.clashes.size(), 1u);
  // The wish starts exactly where the occupied hour starts, so no time at all is left before it.
  EXPECT_EQ(questions_.clashes[0].longestDuration, 0);
  EXPECT_TRUE(listener.events.empty());

  // Shortened to what fits.
  Appointment early = makeAppointment(kMonday, 540, 90, 1, "frueher");
  questions_.answerClash(ClashChoice::shorten);
  ASSERT_TRUE(store_->storeAppointment(early));
  EXPECT_EQ(early.record.duration, 60);

  // Moved to a chosen slot: the third start time of the first slot.
  Appointment moved = makeAppointment(kMonday, 600, 30, 1, "verlegt");
  questions_.answerClash(ClashChoice::searchFreeSlot);
  questions_.answerSlot(0);
  // After the shortened appointment at 9:00, the first slot is the hour from 8:00. Rows count from
  // zero, so 2 is its third start: 480 + 2 * 5 = 490, or 8:10.
  questions_.answerTime(2);
  ASSERT_TRUE(store_->storeAppointment(moved));
  EXPECT_EQ(moved.record.date, kMonday);
  EXPECT_EQ(moved.record.startTime, 480 + 10);
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"verlegt", "frueher", "besetzt"}));
}

// A window may still hold a copy of an appointment that was deleted. Its
// record is on the free list: writing the change there would hand a record
// in use out again later, so the change is stored as a new appointment; a
// second delete has nothing left to do.
TEST_F(AppointmentStoreTest, StaleCopiesOfADeletedAppointment) {
  RecordingListener listener;
  store_->addListener(&listener);
  Appointment a = makeAppointment(kMonday, -1, 5, 1, "weg");
  ASSERT_TRUE(store_->storeAppointment(a));
  // The copy gets the mark while a keeps the old state with its record number, like a window that
  // has not noticed the deletion.
  Appointment del = a;
  del.deleteMark = 1;
  ASSERT_TRUE(store_->storeAppointment(del));
  // The second delete succeeds without doing anything, so no further removal is reported.
  ASSERT_TRUE(store_->storeAppointment(del));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"+weg", "-weg"}));

  Appointment changed = a;
  changed.record.setText("wieder da");
  ASSERT_TRUE(store_->storeAppointment(changed));
  EXPECT_NE(changed.recordNumber, 0);
  EXPECT_EQ(listener.events.back(), "+wieder da");
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"wieder da"}));
  store_->closeStore(false);
  std::vector<std::string> faults;
  // Looks at the record file itself as well as the keys, because a record that is both in use and
  // on the free list would not show in the texts.
  EXPECT_TRUE(checkRecordFile(path(kDataFileName), 136, &faults));
  EXPECT_TRUE(checkStoreKeys(dir_.path(), &faults));
  // The message is evaluated only if the check fails, and then there is a first element to print.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// In memory the letter is 0xDC as in the Windows code page; in the file it must be 0x9A, and
// reading has to turn it back.
TEST_F(AppointmentStoreTest, TextsAreStoredInTheDosCodePage) {
  Appointment a = makeAppointment(kMonday, -1, 5, 1, "\xDC");  // Ü
  ASSERT_TRUE(store_->storeAppointment(a));
  store_->closeStore(false);
  const std::vector<std::uint8_t> bytes = fileBytes(path(kDataFileName));
  // Record 1 begins after the 136 bytes of record 0, and the text's first letter is at offset 9
  // within it.
  EXPECT_EQ(bytes[136 + 9], 0x9A);
  openStore();
  EXPECT_EQ(allTexts(), (std::vector<std::string>{"\xDC"}));
}

// The store holds a single record, so the first entry of each index is the key made from it.
TEST_F(AppointmentStoreTest, AKeyOfEachIndexPerRecord) {
  Appointment a = makeAppointment(kMonday, 485, 30, 4, "k", 3);
  ASSERT_TRUE(store_->storeAppointment(a));
  IndexEntry entry;
  ASSERT_EQ(store_->areaIndex().seekFirstNotBelow(IndexKey{}, &entry), kIoOk);
  // The high byte comes first in each field, so comparing bytes sorts by value. This key is area
  // 4, the day in four bytes, the start 485 = 0x01E5 and department 3.
  const std::uint8_t area[10] = {0, 4, 0, 0x25, 0x8B, 0x31, 0x01, 0xE5, 0, 3};
  EXPECT_EQ(entry.key, IndexKey::of(area, 10));
  EXPECT_EQ(entry.reference, a.recordNumber);
  ASSERT_EQ(store_->dateIndex().seekFirstNotBelow(IndexKey{}, &entry), kIoOk);
  // The same fields in another order: day, start, department, area. Leading with the day lets a
  // range of days be read in one run.
  const std::uint8_t date[10] = {0, 0x25, 0x8B, 0x31, 0x01, 0xE5, 0, 3, 0, 4};
  EXPECT_EQ(entry.key, IndexKey::of(date, 10));
  ASSERT_EQ(store_->departmentIndex().seekFirstNotBelow(IndexKey{}, &entry), kIoOk);
  // The department leads here, followed by day, start and area, so the appointments of one
  // department lie together in order of time.
  const std::uint8_t dept[10] = {0, 3, 0, 0x25, 0x8B, 0x31, 0x01, 0xE5, 0, 4};
  EXPECT_EQ(entry.key, IndexKey::of(dept, 10));
}

}  // namespace
