// The free slots of the week and which working hours bound a day.
#include <gtest/gtest.h>

#include "../store/store_fixture.h"
#include "scheduling/free_slots.h"
#include "scheduling/working_hours.h"

namespace {

class FreeSlotsTest : public StoreFixture {
 protected:
  std::vector<FreeSlot> slots(std::int16_t duration, std::int16_t area = 1,
                              std::int32_t day = kMonday) {
    std::vector<FreeSlot> found;
    const Appointment wish = makeAppointment(day, -1, duration, area, "");
    EXPECT_TRUE(collectFreeSlots(*store_, calendar_, hours_, wish, &found));
    return found;
  }
  // A calendar with Saturday and Sunday as its active weekend and no holidays.
  Calendar calendar_;
  WorkingHours hours_;
};

// The slots of Monday..Friday from `fromDay` on, each from 08:00.
std::vector<FreeSlot> workWeek(std::int32_t fromDay, int slackOnWorkdays) {
  std::vector<FreeSlot> week;
  for (std::int32_t d = fromDay; d < kMonday + 5; ++d) {
    week.push_back({d, 480, static_cast<std::int16_t>(slackOnWorkdays)});
  }
  return week;
}

TEST_F(FreeSlotsTest, EmptyAreaGivesEachWorkingDayWhole) {
  const std::vector<FreeSlot> found = slots(60);
  EXPECT_EQ(found, workWeek(kMonday, 540));
}

TEST_F(FreeSlotsTest, OneAppointmentSplitsItsDay) {
  add(makeAppointment(kMonday, 600, 60, 1, "10-11"));
  add(makeAppointment(kMonday, 600, 60, 2, "anderer Bereich"));
  std::vector<FreeSlot> expected = {{kMonday, 480, 60}, {kMonday, 660, 360}};
  for (const FreeSlot& s : workWeek(kMonday + 1, 540)) expected.push_back(s);
  EXPECT_EQ(slots(60), expected);
}

TEST_F(FreeSlotsTest, SaturdayHoursApplyWhenSaturdayIsAWorkingDay) {
  calendar_.setWeekend(0, 5, false);  // Saturday no longer free
  std::vector<FreeSlot> found = slots(60);
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[5], (FreeSlot{kMonday + 5, 480, 180}));  // 08:00-12:00
}

TEST_F(FreeSlotsTest, FreeDaysAndEmptyHoursOfferNothing) {
  EXPECT_EQ(slots(60, 1, kMonday + 5).size(), 5u);  // Saturday and Sunday offer none
  WorkingHours none;
  none.workdayStart = -1;  // an empty field of the dialog
  hours_ = none;
  EXPECT_TRUE(slots(60).empty());
}

TEST_F(FreeSlotsTest, ExactFitBeforeTheEndOfTheDay) {
  // 08:00-17:00 is booked; an evening appointment lies after the working
  // hours. The last hour still fits exactly.
  add(makeAppointment(kMonday, 480, 540, 1, "Tag"));
  add(makeAppointment(kMonday, 1140, 30, 1, "abends"));
  const std::vector<FreeSlot> found = slots(60);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0], (FreeSlot{kMonday, 1020, 0}));
}

TEST_F(FreeSlotsTest, AFullWeekShowsTheMessage) {
  for (int d = 0; d < 7; ++d) add(makeAppointment(kMonday + d, 480, 600, 1, "voll"));
  EXPECT_TRUE(slots(60).empty());
  Appointment wish = makeAppointment(kMonday, 540, 60, 1, "Wunsch");
  store_->setSchedule(&calendar_, &hours_);
  EXPECT_FALSE(searchFreeSlot(*store_, questions_, wish));
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_EQ(prompts_.shown().back().text, "Kein freier Termin i. d. folgenden Woche!");
  EXPECT_EQ(wish.record.startTime, 540);
}

TEST_F(FreeSlotsTest, TheChosenSlotAndTimeAreTaken) {
  store_->setSchedule(&calendar_, &hours_);
  Appointment wish = makeAppointment(kMonday, -1, 60, 1, "Wunsch");
  questions_.answerSlot(1);   // Tuesday
  questions_.answerTime(12);  // 08:00 + 60 minutes
  ASSERT_TRUE(searchFreeSlot(*store_, questions_, wish));
  EXPECT_EQ(wish.record.date, kMonday + 1);
  EXPECT_EQ(wish.record.startTime, 540);
  // An answer outside the list is a cancel.
  questions_.answerSlot(0);
  questions_.answerTime(109);
  EXPECT_FALSE(searchFreeSlot(*store_, questions_, wish));
}

TEST(WorkingHoursTest, WhichPairAppliesToADay) {
  Calendar calendar;
  calendar.setWeekend(0, 5, false);  // Saturday a working day, Sunday free
  WorkingHours hours;
  hours.freeDayStart = 600;
  hours.freeDayEnd = 660;
  EXPECT_EQ(workStartOf(calendar, hours, kMonday), 480);
  EXPECT_EQ(workEndOf(calendar, hours, kMonday), 1080);
  EXPECT_EQ(workEndOf(calendar, hours, kMonday + 5), 720);
  EXPECT_EQ(workStartOf(calendar, hours, kMonday + 6), 600);
  calendar.setWeekend(0, 5, true);
  EXPECT_EQ(workEndOf(calendar, hours, kMonday + 5), 660);
}

TEST(FreeSlotLineTest, LooksAsTheSlotList) {
  Calendar calendar;
  calendar.setWeekdayNames({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
                            "Sonntag"});
  EXPECT_EQ(freeSlotLine(calendar, {kMonday, 480, 540}), "Mo.\t 3. 6. 2024,\t08:00 - 17:00");
  EXPECT_EQ(freeSlotLine(calendar, {kMonday, 1020, 0}), "Mo.\t 3. 6. 2024,\t17:00");
}

}  // namespace
