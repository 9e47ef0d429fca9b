// The occupancy check against the other timed appointments of an area.
#include <gtest/gtest.h>

#include "../store/store_fixture.h"
#include "scheduling/occupancy.h"

namespace {

// Asks checkOccupancy whether a wished appointment fits beside those already in the store. Each
// test stores an appointment through the fixture and then checks wishes against it. The answer is
// free, occupied, or shorter, which comes with the longest duration that still fits. Only timed
// appointments of the same area and day count, and an end that meets the next start is no overlap.
class OccupancyTest : public StoreFixture {};

TEST_F(OccupancyTest, AgainstOneAppointmentFromNineToTen) {
  ASSERT_NE(add(makeAppointment(kMonday, 540, 60, 1, "B")), 0);  // 09:00-10:00
  struct Case {
    const char* what;
    std::int16_t start, duration, area;
    std::int32_t day;
    Occupancy expected;
    // Compared only when shorter is expected; the 0 in the other rows is a filler.
    std::int16_t longest;
  } cases[] = {
      {"touching after", 600, 60, 1, kMonday, Occupancy::free, 0},
      {"touching before", 480, 60, 1, kMonday, Occupancy::free, 0},
      {"too long before", 480, 90, 1, kMonday, Occupancy::shorter, 60},
      {"same start", 540, 30, 1, kMonday, Occupancy::occupied, 0},
      {"starts inside", 570, 30, 1, kMonday, Occupancy::occupied, 0},
      {"other area", 540, 60, 2, kMonday, Occupancy::free, 0},
      {"other day", 540, 60, 1, kMonday + 1, Occupancy::free, 0},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as all rows run in one test body.
    SCOPED_TRACE(c.what);
    const Appointment wish = makeAppointment(c.day, c.start, c.duration, c.area, "A");
    const OccupancyResult result = checkOccupancy(*store_, wish);
    EXPECT_EQ(result.occupancy, c.expected);
    if (c.expected == Occupancy::shorter) {
      EXPECT_EQ(result.longestDuration, c.longest);
    }
  }
}

// A at 09:00 for 60 minutes ends where B at 10:00 begins.
TEST_F(OccupancyTest, ExampleWithTheNextAppointmentAtTen) {
  ASSERT_NE(add(makeAppointment(kMonday, 600, 60, 1, "B")), 0);
  EXPECT_EQ(checkOccupancy(*store_, makeAppointment(kMonday, 540, 60, 1, "A")).occupancy,
            Occupancy::free);
  // 540 + 90 = 630 runs past B's start at 600, which leaves 600 - 540 = 60 minutes.
  const OccupancyResult longer = checkOccupancy(*store_, makeAppointment(kMonday, 540, 90, 1, "A"));
  EXPECT_EQ(longer.occupancy, Occupancy::shorter);
  EXPECT_EQ(longer.longestDuration, 60);
  EXPECT_EQ(checkOccupancy(*store_, makeAppointment(kMonday, 600, 60, 1, "A")).occupancy,
            Occupancy::occupied);
}

TEST_F(OccupancyTest, TheAppointmentsOwnRecordNeverCounts) {
  Appointment a = makeAppointment(kMonday, 540, 60, 1, "selbst");
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(checkOccupancy(*store_, a).occupancy, Occupancy::free);
  // The wish now covers 570 to 630 while the store still holds 540 to 600. Against a foreign
  // appointment this would be occupied, like "starts inside" above.
  a.record.startTime = 570;  // moved half an hour, overlapping its old place
  EXPECT_EQ(checkOccupancy(*store_, a).occupancy, Occupancy::free);
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_TRUE(questions_.clashes.empty());
}

TEST_F(OccupancyTest, UntimedAppointmentsOfTheAreaDoNotBlock) {
  // Taken as a plain number, a start of -1 with 600 minutes would end at 599 and cover the wish at
  // 540, so untimed entries have to be left out before times are compared.
  ASSERT_NE(add(makeAppointment(kMonday, -1, 600, 1, "ganztags")), 0);
  EXPECT_EQ(checkOccupancy(*store_, makeAppointment(kMonday, 540, 60, 1, "A")).occupancy,
            Occupancy::free);
}

}  // namespace
