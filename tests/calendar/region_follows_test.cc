// After a region's holidays are taken into the program's one calendar, the
// free-slot search, the working-day counts and the stepping of series with
// free-day handling use the new days at once: they ask that calendar, whose
// per-year table the change drops. Fronleichnam, 30 May 2024, is a working
// day in the shipped calendar and a day off in Bavaria.
#include <gtest/gtest.h>

#include "../recurrence/recurrence_fixture.h"
#include "../store/store_fixture.h"
#include "calendar/calendar_definition.h"
#include "calendar/region_holidays.h"
#include "common/scripted_prompts.h"
#include "recurrence/next_occurrence.h"
#include "scheduling/free_slots.h"

namespace {

class RegionFollows : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ScopedPrompts scope(scripted_);
    calendar_ = loadCalendar(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3");
    ASSERT_TRUE(calendar_);
  }

  void takeBavaria() {
    ScopedPrompts scope(scripted_);
    RegionChange change;
    ASSERT_TRUE(planRegionChange(*calendar_, *findHolidayRegion("DE-BY"), "", &change));
    applyRegionChange(*calendar_, change);
    calendar_->setModified(false);  // nothing to save in this test
  }

  std::vector<DayNumber> slotDays(DayNumber from) {
    std::vector<FreeSlot> found;
    EXPECT_TRUE(collectFreeSlots(*store_, *calendar_, hours_,
                                 makeAppointment(from, -1, 60, 1, ""), &found));
    std::vector<DayNumber> days;
    for (const FreeSlot& slot : found) days.push_back(slot.day);
    return days;
  }

  ScriptedPrompts scripted_;
  std::unique_ptr<Calendar> calendar_;
  WorkingHours hours_;
};

TEST_F(RegionFollows, SlotsCountsAndSeriesUseTheNewDaysAtOnce) {
  using recurrence_test::day;
  using recurrence_test::rule;
  const DayNumber monday = day(27, 5, 2024), fronleichnam = day(30, 5, 2024);
  const RecurrenceRule thursdays = rule(RecurrenceKind::Week, 1, 3, 0, kModeWorkdayAfter);
  const RecurrenceRule everyWorkingDay = rule(RecurrenceKind::WorkingDays, 1);

  // Asked once before, so that a stale per-year table would show.
  EXPECT_EQ(slotDays(monday),
            std::vector<DayNumber>({monday, monday + 1, monday + 2, fronleichnam, monday + 4}));
  EXPECT_EQ(calendar_->workingDayOfMonth(31, 5, 2024), 20);
  EXPECT_EQ(nextOccurrence(day(23, 5, 2024), thursdays, calendar_.get()), fronleichnam);
  EXPECT_EQ(nextOccurrence(monday + 2, everyWorkingDay, calendar_.get()), fronleichnam);

  takeBavaria();
  EXPECT_EQ(slotDays(monday), std::vector<DayNumber>({monday, monday + 1, monday + 2, monday + 4}));
  EXPECT_EQ(calendar_->workingDayOfMonth(31, 5, 2024), 19);
  EXPECT_EQ(nextOccurrence(day(23, 5, 2024), thursdays, calendar_.get()), fronleichnam + 1);
  EXPECT_EQ(nextOccurrence(monday + 2, everyWorkingDay, calendar_.get()), fronleichnam + 1);
  EXPECT_TRUE(scripted_.shown().empty());
}

}  // namespace
