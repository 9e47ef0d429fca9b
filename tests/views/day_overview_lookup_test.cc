// Which appointment Enter opens on a cell of the day overview: the one
// starting there, one running through it (also past an overlapping shorter
// one), or none; and the new appointment prefilled for an empty cell.
#include "views/day_overview_lookup.h"

#include <gtest/gtest.h>

#include "common/fault_file_system.h"
#include "store/damaged_index_fixture.h"
#include "store/store_fixture.h"

namespace {

constexpr std::int16_t kRoom = 4;
constexpr std::int16_t kOtherRoom = 5;

class DayOverviewLookupTest : public StoreFixture {
 protected:
  // Stored without the occupancy check, as pasted or planned copies may be.
  std::int32_t put(std::int32_t date, int start, int duration, std::int16_t area,
                   const std::string& text) {
    Appointment a = makeAppointment(date, static_cast<std::int16_t>(start),
                                    static_cast<std::int16_t>(duration), area, text);
    EXPECT_TRUE(store_->addNew(&a));
    return a.recordNumber;
  }
  // The text of what the cell opens, "" for none, "!" for a failure.
  std::string opened(int minute, std::int16_t area = kRoom, std::int32_t date = kMonday) {
    Appointment a;
    switch (appointmentAtCell(*store_, area, date, static_cast<std::int16_t>(minute), &a)) {
      case CellLookup::found: return a.record.textString();
      case CellLookup::none: return "";
      case CellLookup::failed: return "!";
    }
    return "?";
  }
};

TEST_F(DayOverviewLookupTest, StartingRunningThroughOrNone) {
  put(kMonday, 540, 60, kRoom, "long");        // 9:00-10:00
  put(kMonday, 570, 10, kRoom, "short");       // 9:30-9:40, overlapping
  put(kMonday, 570, 30, kOtherRoom, "other");  // another area
  put(kMonday, -1, 0, kRoom, "untimed");
  put(kMonday + 1, 480, 600, kRoom, "tomorrow");
  put(kMonday - 1, 1380, 60, kRoom, "yesterday");

  const std::pair<int, const char*> cases[] = {
      {540, "long"},   // starts exactly there
      {555, "long"},   // runs through
      {570, "short"},  // of two covering the cell, the one starting there
      {575, "short"},
      {585, "long"},   // past the shorter one that ended
      {600, ""},       // the cell where "long" has ended
      {480, ""},       // before anything; the day before does not reach over
      {1435, ""},      // the untimed one is not in any cell
  };
  for (const auto& [minute, text] : cases) {
    SCOPED_TRACE(minute);
    EXPECT_EQ(opened(minute), text);
  }
  EXPECT_EQ(opened(575, kOtherRoom), "other");
  EXPECT_EQ(opened(600, kOtherRoom), "");
  EXPECT_EQ(opened(480, kRoom, kMonday + 1), "tomorrow");
  EXPECT_EQ(opened(480, 3), "");  // an area before every stored one
}

TEST_F(DayOverviewLookupTest, ADeclinedReadAbandons) {
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  ScopedFileSystem scope(faults);
  reopenStore();
  put(kMonday, 540, 60, kRoom, "long");
  faults.failAt(FaultFileSystem::Op::read, 1, kIoReadFault, 100);
  prompts_.clear();
  prompts_.answer(MessageResult::cancel);
  EXPECT_EQ(opened(555), "!");
  EXPECT_EQ(prompts_.captions(),
            std::vector<std::string>{"Fehler beim Lesen - Wiederholen?"});
  faults.reset();
  EXPECT_EQ(opened(555), "long");
  // The store's files go through `faults`, which ends with this body.
  store_.reset();
}

// Over a damaged area index every cell opens what it opens in the sound
// store: a booked cell never opens as a new appointment.
class DamagedIndexCells : public damaged_index::DamagedAreaIndexFixture {};

std::int32_t openedRecord(AppointmentStore& store, const Appointment& b, int minute) {
  Appointment a;
  switch (appointmentAtCell(store, b.record.area, b.record.date,
                            static_cast<std::int16_t>(minute), &a)) {
    case CellLookup::found: return a.recordNumber;
    case CellLookup::none: return 0;
    case CellLookup::failed: return -1;
  }
  return -2;
}

TEST_P(DamagedIndexCells, OpenWhatTheSoundStoreOpens) {
  auto sound = AppointmentStore::openForReading(pristine_.path());
  ASSERT_NE(sound, nullptr);
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "reader" : "writer");
    std::unique_ptr<AppointmentStore> store;
    for (const Appointment& b : booked_) {
      for (int minute : {b.record.startTime + 0, b.record.startTime + 20,
                         b.record.startTime + 45}) {
        SCOPED_TRACE(std::to_string(b.recordNumber) + " at " + std::to_string(minute));
        if (!store || store->indexRepairs() > 0) {
          store = openDamaged(reader);
          ASSERT_NE(store, nullptr);
        }
        const std::int32_t expected = openedRecord(*sound, b, minute);
        ASSERT_GE(expected, 0);
        EXPECT_EQ(openedRecord(*store, b, minute), expected);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedIndexCells,
                         ::testing::ValuesIn(damaged_index::areaIndexDamages()),
                         [](const ::testing::TestParamInfo<damaged_index::Damage>& info) {
                           return std::string(info.param.name);
                         });

TEST(DayOverviewNewAppointment, PrefilledFromTheArea) {
  Area area;
  area.id = 4;
  area.departmentId = 2;
  area.normalDuration = 45;
  const Appointment a = newAppointmentForCell(area, kMonday, 615);
  EXPECT_EQ(a.recordNumber, 0);
  EXPECT_EQ(a.record.area, 4);
  EXPECT_EQ(a.record.department, 2);
  EXPECT_EQ(a.record.duration, 45);
  EXPECT_EQ(a.record.startTime, 615);
  EXPECT_EQ(a.record.date, kMonday);
  EXPECT_EQ(a.record.textLength, 0);
  EXPECT_TRUE(a.record.recurrence == Appointment::makeNew(kMonday, 2).record.recurrence);
}

}  // namespace
