// The occupancy check and the free-slot search over a damaged area index:
// a booked appointment the damage would hide is never offered as free nor
// let another one onto its time, and the slots are those of the sound
// store.
#include <gtest/gtest.h>

#include <vector>

#include "../store/damaged_index_fixture.h"
#include "scheduling/free_slots.h"
#include "scheduling/occupancy.h"
#include "settings/settings.h"

namespace {

using damaged_index::DamagedAreaIndexFixture;

class DamagedIndexScheduling : public DamagedAreaIndexFixture {};

TEST_P(DamagedIndexScheduling, EveryBookedStartStaysOccupied) {
  std::unique_ptr<AppointmentStore> store;
  int repairs = 0;
  for (const Appointment& b : booked_) {
    SCOPED_TRACE(b.recordNumber);
    // A repair makes the rest of the run sound: the next booked one gets
    // a damaged store of its own.
    if (!store || store->indexRepairs() > 0) {
      repairs += store ? store->indexRepairs() : 0;
      store = openDamaged();
      ASSERT_NE(store, nullptr);
    }
    const Appointment wish = makeAppointment(b.record.date, b.record.startTime, 5, b.record.area,
                                             "neu");
    EXPECT_EQ(checkOccupancy(*store, wish).occupancy, Occupancy::occupied);
  }
  repairs += store->indexRepairs();
  EXPECT_GT(repairs, 0) << "the damage was never found";
}

TEST_P(DamagedIndexScheduling, NoDoubleBookingThroughTheStore) {
  // The first timed appointment of every leaf's worth of keys, as lumo add
  // would store it: refused (no questions), every time.
  for (std::size_t i = 0; i < booked_.size(); i += 5) {
    auto store = openDamaged();
    ASSERT_NE(store, nullptr);
    Appointment wish = makeAppointment(booked_[i].record.date, booked_[i].record.startTime, 5,
                                       booked_[i].record.area, "doppelt");
    EXPECT_FALSE(store->storeAppointment(wish)) << booked_[i].recordNumber;
    store->closeStore(false);
  }
}

std::vector<FreeSlot> slotsOf(AppointmentStore& store, std::int32_t day, std::int16_t area,
                              bool* ok) {
  static const Calendar calendar;
  static const WorkingHours hours;
  std::vector<FreeSlot> slots;
  *ok = collectFreeSlots(store, calendar, hours, makeAppointment(day, 480, 30, area, "neu"),
                         &slots);
  return slots;
}

bool sameSlots(const std::vector<FreeSlot>& a, const std::vector<FreeSlot>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].day != b[i].day || a[i].earliestStart != b[i].earliestStart ||
        a[i].slack != b[i].slack) {
      return false;
    }
  }
  return true;
}

TEST_P(DamagedIndexScheduling, FreeSlotsAreThoseOfTheSoundStore) {
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "reader" : "writer");
    auto sound = AppointmentStore::openForReading(pristine_.path());
    ASSERT_NE(sound, nullptr);
    std::unique_ptr<AppointmentStore> store;
    for (std::int16_t area = 1; area <= 3; ++area) {
      for (std::int32_t day = kMonday; day < kMonday + 12; ++day) {
        SCOPED_TRACE(day - kMonday);
        if (!store || store->indexRepairs() > 0) {
          store = openDamaged(reader);
          ASSERT_NE(store, nullptr);
        }
        bool expectedOk = false;
        bool ok = false;
        const std::vector<FreeSlot> expected = slotsOf(*sound, day, area, &expectedOk);
        const std::vector<FreeSlot> got = slotsOf(*store, day, area, &ok);
        ASSERT_TRUE(expectedOk);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(sameSlots(got, expected)) << "area " << area;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedIndexScheduling,
                         ::testing::ValuesIn(damaged_index::areaIndexDamages()),
                         [](const ::testing::TestParamInfo<damaged_index::Damage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
