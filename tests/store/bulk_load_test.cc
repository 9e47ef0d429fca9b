// The bulk load: the same store as adding one by one (records, numbers,
// list order, sound indexes), freed records reused first, and a load cut
// short that the next open repairs.
#include <gtest/gtest.h>

#include "common/fault_file_system.h"
#include "store/bulk_load.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"
#include "store_test_support.h"

namespace {

// Checks that loading appointments in bulk gives the same result as adding them singly, and that
// an interrupted load leaves a store the next open can mend. Both tests draw on the same numbered
// series of appointments, so two stores can be fed equal data without sharing objects. The stores
// are closed before their files are checked for soundness on disk.
Appointment nth(int i) {
  // Days step by 37 within 90, so neighbours land far apart and i and i + 90 share a day. With i =
  // 1 the day is kMonday + 37 and the start 485; with i = 4 the day offset is 148 % 90 = 58 and
  // the start is -1.
  return makeAppointment(kMonday + (i * 37) % 90, static_cast<std::int16_t>(i % 4 ? 480 + 5 * (i % 50) : -1),
                         5, static_cast<std::int16_t>(i % 5), "B\xFC" "ro " + std::to_string(i),
                         static_cast<std::int16_t>(i % 3));
}

// Runs all checks even after one fails, then shows the first fault found. File names are joined to
// dir without a separator, so pass the path as TempDir gives it.
void expectSound(const std::string& dir) {
  std::vector<std::string> faults;
  EXPECT_TRUE(checkRecordFile(dir + kDataFileName, 136, &faults));
  for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName})
    EXPECT_TRUE(checkIndexFile(dir + name, 10, true, &faults));
  EXPECT_TRUE(storeFilesAgree(dir));
  EXPECT_TRUE(checkStoreKeys(dir, &faults));
  if (!faults.empty()) ADD_FAILURE() << faults.front();
}

class BulkLoadTest : public StoreFixture {};

// Sizes around the run of records per file step and the choice between
// building anew and inserting.
TEST_F(BulkLoadTest, GivesTheStoreThatAddingOneByOneGives) {
  for (int existing : {0, 2000}) {
    for (int n : {1, 479, 480, 481, 1500}) {
      SCOPED_TRACE(std::to_string(existing) + " + " + std::to_string(n));
      TempDir one, bulk;
      {
        auto byOne = AppointmentStore::open(one.path());
        auto byBulk = AppointmentStore::open(bulk.path());
        ASSERT_TRUE(byOne && byBulk);
        for (int i = 0; i < existing; ++i) {
          // Two copies, because addNew writes the record number into the one it is given.
          Appointment a = nth(i), b = nth(i);
          ASSERT_TRUE(byOne->addNew(&a));
          ASSERT_TRUE(byBulk->addNew(&b));
        }
        // Two freed records, taken first and last in first out.
        for (auto* store : {byOne.get(), byBulk.get()}) {
          // With 2000 records this frees 1001 and then 667, so the next additions take 667 first
          // and 1001 second. An empty store has nothing to free and skips both.
          for (std::int32_t number : {existing / 2 + 1, existing / 3 + 1}) {
            if (number >= store->dataFile().recordCount()) continue;
            Appointment gone;
            gone.recordNumber = number;
            ASSERT_TRUE(store->readAppointment(&gone));
            gone.deleteMark = 1;
            ASSERT_TRUE(store->storeAppointment(gone));
          }
        }
        std::vector<std::int32_t> numbersOne, numbersBulk;
        for (int i = 0; i < n; ++i) {
          Appointment a = nth(existing + i);
          ASSERT_TRUE(byOne->addNew(&a));
          numbersOne.push_back(a.recordNumber);
        }
        BulkLoad load(*byBulk);
        for (int i = 0; i < n; ++i) {
          Appointment a = nth(existing + i);
          ASSERT_TRUE(load.add(&a));
          // The number is known as soon as add returns, before finish.
          numbersBulk.push_back(a.recordNumber);
        }
        ASSERT_TRUE(load.finish());
        EXPECT_EQ(numbersBulk, numbersOne);
        AppointmentList listOne, listBulk;
        ASSERT_TRUE(byOne->listByDate(listOne, 0, 2147483647));
        ASSERT_TRUE(byBulk->listByDate(listBulk, 0, 2147483647));
        // Equal counts are required first, since the loop indexes both lists.
        ASSERT_EQ(listBulk.count(), listOne.count());
        for (int i = 0; i < listOne.count(); ++i)
          ASSERT_EQ(listBulk.at(i).recordNumber, listOne.at(i).recordNumber) << i;
        ASSERT_TRUE(byOne->closeStore(false));
        ASSERT_TRUE(byBulk->closeStore(false));
      }
      // Records must match byte for byte; the indexes of the bulk store are checked for soundness
      // instead.
      EXPECT_EQ(fileBytes(bulk.path() + kDataFileName), fileBytes(one.path() + kDataFileName));
      expectSound(bulk.path());
    }
  }
}

TEST_F(BulkLoadTest, ALoadCutShortIsRepairedAtTheNextOpen) {
  PosixFileSystem posix;
  for (int cut : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(cut);
    TempDir dir;
    {
      FaultFileSystem faults(posix);
      ScopedFileSystem scope(faults);
      auto store = AppointmentStore::open(dir.path());
      ASSERT_NE(store, nullptr);
      // Set after the store is open, so the writes of opening it do not count.
      faults.stopWritesAfter(cut);
      BulkLoad load(*store);
      for (int i = 0; i < 1200; ++i) {
        Appointment a = nth(i);
        // The result is ignored because failures are expected once writing stops.
        load.add(&a);
      }
      load.finish();
      faults.stopWritesAfter(0);
    }
    // Opened through the normal file system again; this open does the repair.
    auto store = AppointmentStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    AppointmentList list;
    // The possible counts are 0, 480, 960 and the full 1200, which is two runs and a rest of 240.
    ASSERT_TRUE(store->listByDate(list, 0, 2147483647));
    // Whole runs of records, from the first on.
    EXPECT_TRUE(list.count() % 480 == 0 || list.count() == 1200) << list.count();
    // The list and the data file must agree on how many records are in use.
    EXPECT_EQ(list.count(), store->dataFile().usedCount());
    ASSERT_TRUE(store->closeStore(false));
    expectSound(dir.path());
  }
}

}  // namespace
