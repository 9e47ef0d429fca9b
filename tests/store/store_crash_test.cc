// Crash safety of the store: a run of stores, changes, deletes and a pack is
// cut after its n-th write, for every n. Opening the files again must work
// (rebuilding the indexes), the files must be sound, and the appointments
// must be as they were before or after the step that was cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "common/fault_file_system.h"
#include "store/packing.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"

namespace {

// Every appointment by its (unique) text, with the fields that matter.
using Snapshot = std::map<std::string, std::string>;

std::string fieldsOf(const Appointment& a) {
  const AppointmentRecord& r = a.record;
  return std::to_string(r.date) + "|" + std::to_string(r.startTime) + "|" +
         std::to_string(r.duration) + "|" + std::to_string(r.area) + "|" +
         std::to_string(r.department);
}

Snapshot snapshotOf(AppointmentStore& store) {
  Snapshot records;
  EXPECT_TRUE(store.forEachRecord([&](const Appointment& a) {
    EXPECT_TRUE(records.emplace(a.record.textString(), fieldsOf(a)).second) << "doubled";
    return true;
  }));
  // The indexes must tell the same.
  AppointmentList list;
  EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
  Snapshot listed;
  for (const Appointment& a : list.entries()) listed.emplace(a.record.textString(), fieldsOf(a));
  EXPECT_EQ(listed, records);
  EXPECT_EQ(static_cast<std::size_t>(list.count()), records.size());
  return records;
}

// Finds a stored appointment by its text.
bool findByText(AppointmentStore& store, const std::string& text, Appointment* found) {
  bool hit = false;
  store.forEachRecord([&](const Appointment& a) {
    if (a.record.textString() != text) return true;
    *found = a;
    hit = true;
    return false;
  });
  return hit;
}

// The steps of the scenario; each may fail once the writes have stopped.
void runStep(AppointmentStore& store, int step) {
  Appointment a;
  switch (step) {
    case 0: {
      Appointment fresh = makeAppointment(kMonday, 600, 60, 1, "neu");
      store.storeAppointment(fresh);
      break;
    }
    case 1:
      if (findByText(store, "zwei", &a)) {
        a.record.startTime = 720;
        store.storeAppointment(a);
      }
      break;
    case 2:
      if (findByText(store, "drei", &a)) {
        a.deleteMark = 1;
        store.storeAppointment(a);
      }
      break;
    case 3: {
      Appointment untimed = makeAppointment(kMonday + 2, -1, 5, 2, "ohne Zeit");
      store.storeAppointment(untimed);
      break;
    }
    case 4:
      if (findByText(store, "eins", &a)) {
        a.deleteMark = 1;
        store.storeAppointment(a);
      }
      break;
    case 5:
      packStore(store, {});
      break;
    case 6: {
      Appointment late = makeAppointment(kMonday + 3, 480, 30, 1, "danach");
      store.storeAppointment(late);
      break;
    }
    case 7:
      if (findByText(store, "vier", &a)) {
        a.record.date = kMonday + 9;
        store.storeAppointment(a);
      }
      break;
  }
}
constexpr int kSteps = 8;

// Copies the files with their stamps. A plain copy gives each file the time
// of its copying, and whether the index files then still carry the stamp of
// LUMO.TER depends on the clock's tick: the reference run and a cut run
// would open differently (one rebuilding the indexes, one not) and count
// different writes.
void copyDirectory(FileSystem& fs, const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    const std::string target = to + entry.path().filename().string();
    std::filesystem::copy_file(entry.path(), target,
                               std::filesystem::copy_options::overwrite_existing);
    std::int64_t stamp = 0;
    ASSERT_EQ(fs.stamp(entry.path().string(), &stamp), kIoOk);
    ASSERT_EQ(fs.setStamp(target, stamp), kIoOk);
  }
}

class StoreCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedFileSystem scope(posix_);
    auto store = AppointmentStore::open(base_.path());
    ASSERT_NE(store, nullptr);
    const char* texts[] = {"eins", "zwei", "drei", "vier", "fuenf"};
    for (int i = 0; i < 5; ++i) {
      Appointment a = makeAppointment(kMonday + i % 3, static_cast<std::int16_t>(480 + 60 * i),
                                      30, static_cast<std::int16_t>(1 + i % 2), texts[i]);
      ASSERT_TRUE(store->storeAppointment(a));
    }
    store->closeStore(false);
  }

  TempDir base_;
  PosixFileSystem posix_;
  // Yes to the pack question, Cancel to every retry question.
  struct Answers : Prompts {
    MessageResult messageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons buttons) override {
      if (buttons == MessageButtons::yesNo) return MessageResult::yes;
      return buttons == MessageButtons::ok ? MessageResult::ok : MessageResult::cancel;
    }
    void setWaitCursor(bool) override {}
    void beep() override {}
  } prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
};

TEST_F(StoreCrashTest, EveryCutLeavesTheStateBeforeOrAfterItsStep) {
  // The run without a crash: the state after each step and the writes up
  // to it.
  std::vector<Snapshot> states;
  std::vector<int> writesAfter;
  {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(posix_, base_.path(), dir.path()));
    ASSERT_TRUE(storeFilesAgree(dir.path()));
    FaultFileSystem faults(posix_);
    ScopedFileSystem scope(faults);
    auto store = AppointmentStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    states.push_back(snapshotOf(*store));
    writesAfter.push_back(faults.writesDone());
    for (int step = 0; step < kSteps; ++step) {
      runStep(*store, step);
      states.push_back(snapshotOf(*store));
      writesAfter.push_back(faults.writesDone());
    }
    store->closeStore(false);
    writesAfter.back() = faults.writesDone();
  }
  ASSERT_EQ(states[5].count("eins"), 0u);
  ASSERT_EQ(states.back().count("danach"), 1u);
  const int total = writesAfter.back();

  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(copyDirectory(posix_, base_.path(), dir.path()));
    {
      FaultFileSystem faults(posix_);
      ScopedFileSystem scope(faults);
      faults.stopWritesAfter(n);
      auto store = AppointmentStore::open(dir.path());
      ASSERT_NE(store, nullptr);
      for (int step = 0; step < kSteps; ++step) runStep(*store, step);
      store->closeStore(false);
    }

    ScopedFileSystem scope(posix_);
    // A coarse clock may give all four files the same stamp although the
    // run was cut; only the marker of the interrupted run tells then.
    std::int64_t stamp = 0;
    posix_.stamp(dir.path() + kDataFileName, &stamp);
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      posix_.setStamp(dir.path() + name, stamp);
    }
    auto store = AppointmentStore::open(dir.path());
    ASSERT_NE(store, nullptr);
    const Snapshot recovered = snapshotOf(*store);
    store->closeStore(false);

    std::size_t cut = 0;  // the step during which the writes stopped
    while (cut + 1 < writesAfter.size() && writesAfter[cut] <= n) ++cut;
    const bool before = cut > 0 && recovered == states[cut - 1];
    const bool after = recovered == states[cut];
    EXPECT_TRUE(before || after) << "cut in step " << cut;

    std::vector<std::string> faults;
    EXPECT_TRUE(checkRecordFile(dir.path() + kDataFileName, 136, &faults));
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      EXPECT_TRUE(checkIndexFile(dir.path() + name, 10, true, &faults));
    }
    EXPECT_TRUE(storeFilesAgree(dir.path()));
    EXPECT_TRUE(checkStoreKeys(dir.path(), &faults));
    if (!faults.empty()) ADD_FAILURE() << faults.front();
    if (HasFailure()) break;
  }
}

}  // namespace
