// The two details lines above the list.
#include "views/list_details.h"

#include <gtest/gtest.h>

#include "support/views_fixtures.h"

namespace {

// Compares whole formatted strings, so the padding and gaps count as part of the expected result.
TEST(ListDetails, DurationWeekdayAndHoliday) {
  auto calendar = makeGermanCalendar();
  Appointment a = sampleAppointment(17, 4, 1995, 600, 60, 0, 3, "x");  // Easter Monday
  EXPECT_EQ(detailsSecondLine(*calendar, a.record), "Dauer:   60 Minuten      Montag (Ostermontag)");
}

TEST(ListDetails, NoTimeNoDurationAndNoHolidayOnAWorkingDay) {
  auto calendar = makeGermanCalendar();
  Appointment a = sampleAppointment(18, 4, 1995, -1, 5, 0, 3, "x");
  // The start time of -1 means no time, so the stored 5 minutes stay out.
  EXPECT_EQ(detailsSecondLine(*calendar, a.record), "Dienstag");
  a.record.date = 12;  // outside the range: neither weekday nor holiday
  a.record.startTime = 480;
  a.record.duration = 1440;
  // The minutes fill four places, so 60 gets two extra blanks; the gap remains with no weekday
  // behind it.
  EXPECT_EQ(detailsSecondLine(*calendar, a.record), "Dauer: 1440 Minuten      ");
}

TEST(ListDetails, FirstLineNamesTheRule) {
  EXPECT_EQ(detailsFirstLine("Keine Wiedervorlage"), "Wiedervorlage: Keine Wiedervorlage");
}

}  // namespace
