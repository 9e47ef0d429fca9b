// A long random run of the store as the desktop program drives it: adds,
// changes, deletes and re-adds through storeAppointment with clashes
// answered, listeners that read the store while they are told, accepting,
// rebuilding, packing, closing and reopening. A model of every record in
// use is compared with the three indexes throughout, and the files on disk
// are checked after every close. It hunts the kind of fault where a cached
// index page is lost or written stale, which shows only when all three
// indexes share the cache under a mixed load.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "common/scripted_prompts.h"
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "store/packing.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store/store_listener.h"
#include "store/store_questions.h"
#include "store_fixture.h"

namespace {

// Sixteen weeks: enough keys that the three indexes outgrow the shared
// cache and pages are written back and read again.
constexpr std::uint32_t kDays = 112;

using RecordImage = std::array<std::uint8_t, AppointmentRecord::kSize>;
using Model = std::map<std::int32_t, RecordImage>;

RecordImage imageOf(const AppointmentRecord& record) {
  RecordImage image{};
  record.write(image.data());
  return image;
}

std::string describe(std::int32_t number, const RecordImage& image) {
  AppointmentRecord r;
  r.read(image.data());
  return "#" + std::to_string(number) + " day " + std::to_string(r.date) + " area " +
         std::to_string(r.area) + " dept " + std::to_string(r.department) + " at " +
         std::to_string(r.startTime) + "+" + std::to_string(r.duration) + " '" +
         r.textString() + "'";
}

// The clash answer is chosen by the run before each store.
class ChosenQuestions : public StoreQuestions {
 public:
  ClashChoice askClash(const Appointment&, std::int16_t) override { return next; }
  int chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>&) override { return -1; }
  int chooseStartTime(const FreeSlot&) override { return -1; }
  ClashChoice next = ClashChoice::giveUp;
};

// Reads the store inside each notification, as a list window (the week of
// the area) and a day overview (the day) do, and checks that the changed
// record is listed exactly once while it is told: still there when it is
// removed, already there when it is added.
class ReadingListener : public StoreListener {
 public:
  explicit ReadingListener(AppointmentStore** store) : store_(store) {}
  void appointmentRemoved(const Appointment& old) override { readAround(old, "removed"); }
  void appointmentAdded(const Appointment& now) override { readAround(now, "added"); }

  std::vector<std::string> faults;

 private:
  void readAround(const Appointment& a, const char* what) {
    AppointmentStore& store = **store_;
    AppointmentList day;
    if (!store.listByDate(day, a.record.date, a.record.date)) {
      faults.push_back(std::string(what) + ": listByDate failed");
      return;
    }
    const std::int32_t monday = a.record.date - (a.record.date % 7);
    AppointmentList week;
    if (!store.listByArea(week, a.record.area, monday, monday + 6)) {
      faults.push_back(std::string(what) + ": listByArea failed");
      return;
    }
    for (const AppointmentList* list : {&day, &week}) {
      int seen = 0;
      for (const Appointment& e : list->entries()) seen += e.recordNumber == a.recordNumber;
      if (seen != 1) {
        faults.push_back(std::string(what) + ": record " + std::to_string(a.recordNumber) +
                         " listed " + std::to_string(seen) + " times");
      }
    }
  }

  AppointmentStore** store_;
};

class StoreRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open();
  }
  void TearDown() override {
    if (store_) store_->closeStore(false);
  }

  void open() {
    store_ = AppointmentStore::open(dir_.path());
    ASSERT_NE(store_, nullptr);
    raw_ = store_.get();
    store_->setQuestions(&questions_);
    store_->setSchedule(&calendar_, &hours_);
    store_->addListener(&listener_);
  }

  std::uint32_t next(std::uint32_t range) { return static_cast<std::uint32_t>(random_() % range); }

  void randomize(AppointmentRecord& r) {
    r.date = kMonday + static_cast<std::int32_t>(next(kDays));
    r.area = static_cast<std::int16_t>(1 + next(3));
    r.department = static_cast<std::int16_t>(1 + next(3));
    if (next(10) < 7) {
      r.startTime = static_cast<std::int16_t>(480 + 15 * next(40));
      r.duration = static_cast<std::int16_t>(15 * (1 + next(8)));
    } else {
      r.startTime = -1;
      r.duration = 5;
    }
  }
  void chooseClashAnswer() {
    questions_.next = next(2) ? ClashChoice::shorten : ClashChoice::giveUp;
  }

  // Stores `a`; on success the model follows what the store now holds.
  void store(Appointment a) {
    const std::int32_t before = a.recordNumber;
    const bool deleting = a.deleteMark != 0;
    if (!store_->storeAppointment(a)) return;
    if (deleting) {
      model_.erase(before);
      return;
    }
    ASSERT_NE(a.recordNumber, 0);
    ASSERT_TRUE(before == 0 || before == a.recordNumber);
    if (before == 0) {
      ASSERT_EQ(model_.count(a.recordNumber), 0u) << "record handed out twice";
    }
    AppointmentRecord stored = a.record;
    stored.status = 0;
    model_[a.recordNumber] = imageOf(stored);
  }

  Appointment existing() {
    auto it = model_.begin();
    std::advance(it, next(static_cast<std::uint32_t>(model_.size())));
    Appointment a;
    a.recordNumber = it->first;
    a.record.read(it->second.data());
    return a;
  }

  // Every index over the whole range against the model.
  void checkLists(int step) {
    AppointmentList all;
    ASSERT_TRUE(store_->listByDate(all, 0, 2147483647));
    compare(all, model_, "date", step);
    for (std::int16_t n = 1; n <= 3; ++n) {
      Model byArea, byDepartment;
      for (const auto& [number, image] : model_) {
        AppointmentRecord r;
        r.read(image.data());
        if (r.area == n) byArea[number] = image;
        if (r.department == n) byDepartment[number] = image;
      }
      AppointmentList area, department;
      ASSERT_TRUE(store_->listByArea(area, n, 0, 2147483647));
      ASSERT_TRUE(store_->listByDepartment(department, n, 0, 2147483647));
      compare(area, byArea, "area", step);
      compare(department, byDepartment, "department", step);
    }
  }
  void compare(const AppointmentList& list, const Model& expected, const char* index, int step) {
    Model listed;
    std::vector<std::string> faults;
    for (const Appointment& a : list.entries()) {
      if (!listed.emplace(a.recordNumber, imageOf(a.record)).second) {
        faults.push_back("twice: " + describe(a.recordNumber, imageOf(a.record)));
      }
    }
    for (const auto& [number, image] : expected) {
      auto it = listed.find(number);
      if (it == listed.end()) {
        faults.push_back("missing: " + describe(number, image));
      } else if (it->second != image) {
        faults.push_back("differs: " + describe(number, it->second) + " instead of " +
                         describe(number, image));
      }
    }
    for (const auto& [number, image] : listed) {
      if (!expected.count(number)) faults.push_back("extra: " + describe(number, image));
    }
    ASSERT_TRUE(faults.empty()) << index << " index after step " << step << ": " << faults.front()
                                << " (" << faults.size() << " faults)";
  }

  void closeCheckReopen(int step) {
    ASSERT_TRUE(store_->closeStore(false));
    store_.reset();
    std::vector<std::string> faults;
    checkRecordFile(dir_.path() + kDataFileName, AppointmentRecord::kSize, &faults);
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      checkIndexFile(dir_.path() + name, 10, true, &faults);
    }
    if (faults.empty()) checkStoreKeys(dir_.path(), &faults);
    ASSERT_TRUE(faults.empty()) << "files after step " << step << ": " << faults.front();
    ASSERT_TRUE(storeFilesAgree(dir_.path()));
    open();
  }

  void pack() {
    const PackResult result = packStore(*store_, nullptr);
    ASSERT_NE(result, PackResult::failed);
    if (result != PackResult::packed) return;
    // Records in use keep their order under consecutive numbers from 1.
    Model packed;
    std::int32_t number = 1;
    for (const auto& [old, image] : model_) packed[number++] = image;
    model_ = packed;
  }

  TempDir dir_;
  ScriptedPrompts prompts_{MessageResult::yes};  // the backup question of packing
  ScopedPrompts scopedPrompts_{prompts_};
  ChosenQuestions questions_;
  Calendar calendar_;
  WorkingHours hours_;
  std::unique_ptr<AppointmentStore> store_;
  AppointmentStore* raw_ = nullptr;
  ReadingListener listener_{&raw_};
  std::mt19937 random_{20240603u};
  Model model_;
};

TEST_F(StoreRandomTest, IndexesFollowTheRecordsThroughAMixedRun) {
  constexpr int kSteps = 4000;
  int textNumber = 0;
  for (int step = 1; step <= kSteps; ++step) {
    const std::uint32_t op = next(100);
    if (op < 50 || model_.size() < 10) {
      Appointment a = Appointment::makeNew(kMonday, 1);
      randomize(a.record);
      a.record.setText("T" + std::to_string(++textNumber));
      chooseClashAnswer();
      ASSERT_NO_FATAL_FAILURE(store(a));
    } else if (op < 72) {
      Appointment a = existing();
      switch (next(4)) {
        case 0: a.record.date = kMonday + static_cast<std::int32_t>(next(kDays)); break;
        case 1: a.record.area = static_cast<std::int16_t>(1 + next(3)); break;
        case 2: a.record.department = static_cast<std::int16_t>(1 + next(3)); break;
        default: randomize(a.record); break;
      }
      if (next(4) == 0) a.record.setText("T" + std::to_string(++textNumber));
      chooseClashAnswer();
      ASSERT_NO_FATAL_FAILURE(store(a));
    } else if (op < 90) {
      Appointment a = existing();
      a.deleteMark = 1;
      ASSERT_NO_FATAL_FAILURE(store(a));
      if (next(2)) {
        // Re-added at once: it takes the record just freed.
        Appointment again = Appointment::makeNew(kMonday, 1);
        randomize(again.record);
        again.record.setText("T" + std::to_string(++textNumber));
        chooseClashAnswer();
        ASSERT_NO_FATAL_FAILURE(store(again));
      }
    } else if (op < 94) {
      store_->acceptChanges();
    } else if (op < 96) {
      ASSERT_TRUE(store_->rebuildIndexes());
    } else if (op < 97) {
      ASSERT_NO_FATAL_FAILURE(pack());
    } else {
      ASSERT_NO_FATAL_FAILURE(closeCheckReopen(step));
    }
    ASSERT_TRUE(listener_.faults.empty()) << "step " << step << ": " << listener_.faults.front();
    if (step % 20 == 0) {
      ASSERT_NO_FATAL_FAILURE(checkLists(step));
    }
  }
  ASSERT_NO_FATAL_FAILURE(checkLists(kSteps));
  ASSERT_NO_FATAL_FAILURE(closeCheckReopen(kSteps));
  ASSERT_NO_FATAL_FAILURE(checkLists(kSteps));
}

}  // namespace
