// The lines of a list of all time read from the index as they are shown,
// against the same list filled at once (one pass over LUMO.TER, sorted):
// the same lines in the same order however they are reached (from the
// beginning, from the end, by jumps), ties, damaged start times and days
// the list does not show included; and the same after every change a
// window takes up, as the lines held in memory follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/store_fixture.h"
#include "views/indexed_rows.h"
#include "views/list_filter.h"
#include "views/list_rows.h"
#include "views/list_rows_fill.h"
#include "views/list_selection.h"

namespace {

AppointmentList wholeQuery(int kind, std::int16_t id) {
  AppointmentList query;
  query.listKind = kind;
  query.period = kPeriodAll;
  query.firstDay = kAllFirstDay;
  query.lastDay = kAllLastDay;
  if (kind == kListOneDepartment) query.departmentFrom = query.departmentTo = id;
  if (kind == kListOneArea) query.areaFrom = query.areaTo = id;
  return query;
}

std::vector<std::int32_t> recordsOf(const ListRows& rows, const std::vector<int>& order) {
  std::vector<std::int32_t> records(static_cast<std::size_t>(rows.count()), -1);
  for (int row : order) records[static_cast<std::size_t>(row)] = rows.recordAt(row);
  return records;
}

// Every row once: ascending, descending, or shuffled.
std::vector<int> accessOrder(int count, int how, std::mt19937& random) {
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  if (how == 1) std::reverse(order.begin(), order.end());
  if (how == 2) std::shuffle(order.begin(), order.end(), random);
  return order;
}

class IndexedRowsTest : public StoreFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // A clash simply refuses: the random changes below skip what clashes.
    store_->setQuestions(nullptr);
  }

  AppointmentList query() const { return wholeQuery(GetParam(), 1); }

  std::vector<std::int32_t> filledAtOnce() {
    AppointmentList q = query();
    ListRows rows;
    EXPECT_TRUE(fillListRows(*store_, q, {}, &rows));
    EXPECT_EQ(rows.indexed(), nullptr);
    std::vector<std::int32_t> records;
    for (int i = 0; i < rows.count(); ++i) records.push_back(rows.recordAt(i));
    return records;
  }

  ListRows fromIndex() {
    AppointmentList q = query();
    ListRows rows;
    EXPECT_TRUE(startIndexedRows(*store_, q, &rows));
    EXPECT_NE(rows.indexed(), nullptr);
    return rows;
  }

  // Many equal days, times and texts, in three departments and areas.
  void addMany(int n, std::mt19937& random) {
    const char* texts[] = {"Besprechung A", "Besprechung B", "Besprechung", "", "Z",
                           "Besprechung A", "Besprechung\xE4"};
    for (int i = 0; i < n; ++i) {
      const int pick = static_cast<int>(random() % 4);
      const std::int16_t time = pick == 0 ? std::int16_t{-1} : static_cast<std::int16_t>(470 + 10 * pick);
      Appointment a = makeAppointment(kMonday + static_cast<int>(random() % 15), time, 5,
                                      static_cast<std::int16_t>(random() % 3), texts[random() % 7],
                                      static_cast<std::int16_t>(random() % 3));
      ASSERT_TRUE(store_->addNew(&a));
    }
  }
};

TEST_P(IndexedRowsTest, TheLinesOfTheListFilledAtOnceHoweverReached) {
  std::mt19937 random(11);
  addMany(1500, random);
  // Start times the key holds otherwise than the list orders them, a day
  // below 0 (the list leaves it out) and one beyond the calendar.
  for (std::int16_t odd : {std::int16_t{-7}, std::int16_t{-2}, std::int16_t{3000}}) {
    Appointment a = makeAppointment(kMonday + 4, odd, 5, 1, "kaputt");
    ASSERT_TRUE(store_->addNew(&a));
  }
  for (std::int32_t date : {-5, 2147483000}) {
    Appointment a = makeAppointment(date, -1, 5, 1, "weit weg");
    ASSERT_TRUE(store_->addNew(&a));
  }
  const std::vector<std::int32_t> expected = filledAtOnce();
  ASSERT_GT(expected.size(), 300u);
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    const ListRows rows = fromIndex();
    ASSERT_EQ(rows.count(), static_cast<int>(expected.size()));
    EXPECT_EQ(recordsOf(rows, accessOrder(rows.count(), how, random)), expected);
    // Once walked, the same again by jumps.
    EXPECT_EQ(recordsOf(rows, accessOrder(rows.count(), 2, random)), expected);
    EXPECT_EQ(rows.at(rows.count()).recordNumber, 0);
    EXPECT_FALSE(rows.indexed()->stale());
  }
  // The walk that notes where days begin, to its end, changes nothing.
  ListRows rows = fromIndex();
  while (rows.indexed()->markStretch(100)) {
  }
  EXPECT_EQ(recordsOf(rows, accessOrder(rows.count(), 2, random)), expected);
  EXPECT_FALSE(rows.indexed()->stale());
  for (int row : {0, 17, rows.count() / 2, rows.count() - 1})
    EXPECT_EQ(rows.indexOfRecord(expected[static_cast<std::size_t>(row)]), row);
}

TEST_P(IndexedRowsTest, DaysComeWithWhereTheirLinesLie) {
  std::mt19937 random(5);
  addMany(600, random);
  const std::vector<std::int32_t> expected = filledAtOnce();
  const ListRows rows = fromIndex();
  for (int from : {0, 1, rows.count() / 3, rows.count() - 1}) {
    int next = -1;
    std::vector<std::int32_t> seen;
    ASSERT_TRUE(rows.indexed()->visitDays(from, [&](std::int32_t date, int first, int n) {
      if (next >= 0) {
        EXPECT_EQ(first, next);
      }
      next = first + n;
      for (int row = first; row < first + n; ++row) {
        Appointment a;
        a.recordNumber = expected[static_cast<std::size_t>(row)];
        EXPECT_TRUE(store_->readAppointment(&a));
        EXPECT_EQ(a.record.date, date);
        if (row >= from) seen.push_back(a.recordNumber);
      }
      return true;
    }));
    EXPECT_EQ(next, rows.count());
    EXPECT_EQ(seen, std::vector<std::int32_t>(expected.begin() + from, expected.end()));
  }
}

// What a list window does with the store's notifications, done twice: to
// the lines held in memory (the list filled at once) and to those read from
// the index. Both must give the same rows at every step.
class TwoLists : public StoreListener {
 public:
  TwoLists(AppointmentStore& store, AppointmentList query, ListRows held, ListRows indexed)
      : store_(store), query_(std::move(query)), held_(std::move(held)),
        indexed_(std::move(indexed)) {}

  void appointmentRemoved(const Appointment& old) override {
    const int row = held_.find(old.recordNumber, old.record.date, old.record.startTime);
    if (row >= 0) held_.removeAt(row);
    IndexedRows* lines = indexed_.indexed();
    const int at = lines->rowOf(old);
    EXPECT_EQ(at, row) << "removing " << old.recordNumber;
    if (at >= 0) lines->removed(old, width(old.record));
  }
  void appointmentAdded(const Appointment& now) override {
    IndexedRows* lines = indexed_.indexed();
    EXPECT_EQ(lines->takes(now.record), belongsToList(query_, now.record));
    if (!belongsToList(query_, now.record)) return;
    const int old = held_.indexOfRecord(now.recordNumber);
    if (old >= 0) held_.removeAt(old);
    ASSERT_TRUE(held_.reserveFor(now.recordNumber));
    const int row = held_.insertPosition(now.record, [this](std::int32_t n, AppointmentRecord* r) {
      Appointment a;
      a.recordNumber = n;
      if (!store_.readAppointment(&a) || a.record.status != 0) return false;
      *r = a.record;
      return true;
    });
    held_.insertAt(row, ListRow{now.recordNumber, now.record.date, now.record.startTime, 0});
    const int at = lines->placeFor(now);
    EXPECT_EQ(at, row) << "adding " << now.recordNumber;
    lines->inserted(now, width(now.record));
  }

  static std::uint16_t width(const AppointmentRecord& r) {
    return static_cast<std::uint16_t>(r.usableTextLength());
  }
  std::vector<std::int32_t> held() const {
    std::vector<std::int32_t> records;
    for (int i = 0; i < held_.count(); ++i) records.push_back(held_.recordAt(i));
    return records;
  }
  const ListRows& indexed() const { return indexed_; }

 private:
  AppointmentStore& store_;
  AppointmentList query_;
  ListRows held_;
  ListRows indexed_;
};

TEST_P(IndexedRowsTest, ChangesLeaveTheLinesTheHeldListHas) {
  std::mt19937 random(3);
  addMany(900, random);
  AppointmentList q = query();
  ListRows held;
  ASSERT_TRUE(fillListRows(*store_, q, {}, &held));
  TwoLists lists(*store_, q, std::move(held), fromIndex());
  store_->addListener(&lists);
  const ListRows& shown = lists.indexed();
  const char* texts[] = {"Besprechung A", "Besprechung B", "", "Neu"};
  for (int step = 0; step < 300 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE(step);
    // Where the window looks before the change: the end, the middle, the
    // beginning, or nowhere yet.
    const int count = shown.count();
    if (count > 0) {
      switch (step % 4) {
        case 0: shown.recordAt(count - 1); break;
        case 1: shown.recordAt(count / 2); break;
        case 2: shown.recordAt(0); break;
        default: break;
      }
    }
    const int what = static_cast<int>(random() % 4);
    const std::vector<std::int32_t> before = lists.held();
    if (what == 0 || before.empty()) {
      Appointment a = makeAppointment(kMonday + static_cast<int>(random() % 17) - 1, -1, 5,
                                      static_cast<std::int16_t>(random() % 3),
                                      texts[random() % 4], static_cast<std::int16_t>(random() % 3));
      store_->storeAppointment(a);
    } else {
      // One of the list's lines; the last one every so often.
      const std::size_t at =
          step % 5 == 0 ? before.size() - 1 : static_cast<std::size_t>(random() % before.size());
      Appointment a;
      a.recordNumber = before[at];
      ASSERT_TRUE(store_->readAppointment(&a));
      if (what == 1) {
        a.deleteMark = 1;
      } else if (what == 2) {
        a.record.setText(texts[random() % 4]);
      } else {
        a.record.date = kMonday + static_cast<int>(random() % 15);
        a.record.startTime = -1;
        a.record.department = static_cast<std::int16_t>(random() % 3);
      }
      store_->storeAppointment(a);
    }
    ASSERT_EQ(shown.count(), static_cast<int>(lists.held().size()));
    // Read up or down, and now and then by jumps.
    const int how = step % 32 == 31 ? 2 : step % 2;
    ASSERT_EQ(recordsOf(shown, accessOrder(shown.count(), how, random)), lists.held());
    ASSERT_FALSE(shown.indexed()->stale());
  }
  store_->removeListener(&lists);
  // A fresh fill gives the index's order among equals again, in both.
  EXPECT_EQ(recordsOf(fromIndex(), accessOrder(shown.count(), 0, random)), filledAtOnce());
}

TEST_P(IndexedRowsTest, EmptyAndShortLists) {
  {
    const ListRows rows = fromIndex();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.at(0).recordNumber, 0);
    EXPECT_FALSE(rows.indexed()->stale());
  }
  for (int i = 0; i < 3; ++i) {
    Appointment a = makeAppointment(kMonday + 2 - i, -1, 5, 1, "Kurz");
    ASSERT_TRUE(store_->addNew(&a));
  }
  const std::vector<std::int32_t> expected = filledAtOnce();
  ASSERT_EQ(expected.size(), 3u);
  std::mt19937 random(1);
  for (int how = 0; how < 3; ++how) {
    const ListRows rows = fromIndex();
    EXPECT_EQ(recordsOf(rows, accessOrder(3, how, random)), expected);
  }
}

TEST_P(IndexedRowsTest, TheWidestLineFollowsTheLines) {
  std::mt19937 random(9);
  addMany(200, random);
  Appointment longest = makeAppointment(kMonday + 3, -1, 5, 1, std::string(70, 'x'), 1);
  ASSERT_TRUE(store_->addNew(&longest));
  ListRows rows = fromIndex();
  IndexedRows* lines = rows.indexed();
  const LineWidth width = [](const AppointmentRecord& r) {
    return static_cast<std::uint16_t>(r.usableTextLength());
  };
  // A stretch at a time, as the window measures between other work.
  while (lines->measureStretch(7, width)) {
  }
  EXPECT_TRUE(lines->measured());
  EXPECT_EQ(rows.widest(), 70);
  const int row = lines->rowOf(longest);
  ASSERT_GE(row, 0);
  lines->removed(longest, 70);
  EXPECT_EQ(rows.widest(), static_cast<int>(std::string("Besprechung A").size()));
  lines->inserted(longest, 70);
  EXPECT_EQ(rows.widest(), 70);
}

TEST_P(IndexedRowsTest, AKeyLostWhileTheListIsOpenMakesItStale) {
  std::mt19937 random(4);
  addMany(300, random);
  const std::vector<std::int32_t> listed = filledAtOnce();
  const ListRows rows = fromIndex();
  const int count = rows.count();
  ASSERT_GT(count, 10);
  // A line nobody has read yet.
  Appointment lost;
  lost.recordNumber = listed[listed.size() / 2];
  ASSERT_TRUE(store_->readAppointment(&lost));
  IndexFile& index = GetParam() == kListAll             ? store_->dateIndex()
                     : GetParam() == kListOneDepartment ? store_->departmentIndex()
                                                        : store_->areaIndex();
  const IndexKey key = GetParam() == kListAll             ? dateKeyOf(lost.record)
                       : GetParam() == kListOneDepartment ? departmentKeyOf(lost.record)
                                                          : areaKeyOf(lost.record);
  ASSERT_EQ(index.removeKey(lost.recordNumber, key), kIoOk);
  // Read to the end: a walk passes where the key was and reaches the
  // index's end (or a day noted before) one line early.
  for (int row = 0; row < count; ++row) rows.recordAt(row);
  EXPECT_TRUE(rows.indexed()->stale());
  EXPECT_TRUE(rows.indexed()->damaged());
  // So does the walk ahead of the whole list, read nowhere yet.
  if (GetParam() == kListAll) {
    ASSERT_EQ(index.insertKey(lost.recordNumber, key), kIoOk);
    ListRows fresh = fromIndex();
    ASSERT_EQ(index.removeKey(lost.recordNumber, key), kIoOk);
    while (fresh.indexed()->markStretch(50)) {
    }
    EXPECT_TRUE(fresh.indexed()->damaged());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndexedRowsTest,
                         ::testing::Values(kListAll, kListOneDepartment, kListOneArea));

// An index that does not hold a key for every record in use is not read
// for the list: the caller fills it from LUMO.TER.
class IndexedRowsStartTest : public StoreFixture {};

TEST_F(IndexedRowsStartTest, AnIndexThatLacksKeysIsNotUsed) {
  for (int i = 0; i < 5; ++i) {
    Appointment a = makeAppointment(kMonday + i, -1, 5, 1, "F\xFCnf");
    ASSERT_TRUE(store_->addNew(&a));
  }
  AppointmentList q = wholeQuery(kListAll, 0);
  ListRows rows;
  ASSERT_TRUE(startIndexedRows(*store_, q, &rows));
  EXPECT_EQ(rows.count(), 5);
  // A key taken out behind the store's back.
  Appointment first;
  first.recordNumber = rows.recordAt(0);
  ASSERT_TRUE(store_->readAppointment(&first));
  ASSERT_EQ(store_->dateIndex().removeKey(first.recordNumber, dateKeyOf(first.record)), kIoOk);
  ListRows again;
  EXPECT_FALSE(startIndexedRows(*store_, q, &again));
  EXPECT_EQ(again.count(), 0);
}

}  // namespace
