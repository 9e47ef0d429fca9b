// The lines of the planning preview.
#include "views/preview_text.h"

#include <gtest/gtest.h>

#include "recurrence/next_occurrence.h"
#include "recurrence/recurrence_fixture.h"

namespace {

using namespace recurrence_test;
using K = RecurrenceKind;

class PreviewText : public testing::Test {
 protected:
  std::unique_ptr<Calendar> calendar_ = germanTestCalendar();
};

TEST_F(PreviewText, WeeklyFridaysAroundChristmas) {
  const RecurrenceRule weekly = rule(K::Week, 1, 4);
  const std::string text = previewText(day(17, 12, 2027), weekly, calendar_.get());
  // The start day, itself a Friday, is not listed; the first line is a week later. The 32
  // characters are the 30 of that line, the carriage return that separates lines, and the next
  // line's first letter.
  EXPECT_EQ(text.substr(0, 32), "Fr., 24.12. 2027 (Heiligabend)\r" "F");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const std::vector<std::string> lines = previewLines(day(17, 12, 2027), weekly, calendar_.get());
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "Fr., 31.12. 2027");
  EXPECT_EQ(lines[2], "Fr.,  7. 1. 2028");
}

TEST_F(PreviewText, HolidayNameIsCutAndFirstHolidayWins) {
  Calendar calendar;
  // Both rules fall on 24 December 2027, so their order decides; the name is cut to 20 characters.
  calendar.setHolidays({{holidayRule('D', 358, false), "Ein sehr langer Feiertagsname"},
                        {holidayRule('D', 358, true), "Zweiter"}});
  EXPECT_EQ(previewLine(day(24, 12, 2027), &calendar), "24.12. 2027 (Ein sehr langer Feie)");
  EXPECT_EQ(previewLine(day(23, 12, 2027), nullptr), "23.12. 2027");
}

TEST_F(PreviewText, FreeDayModes) {
  // Monthly on the 1st from 1 May 2024: 1 June is a Saturday, 1 September
  // a Sunday.
  const auto skip = previewLines(day(1, 5, 2024), rule(K::MonthDay, 1, 1, 0, kModeSkip),
                                 calendar_.get(), 3);
  // June and September drop out, so three lines reach October.
  EXPECT_EQ(skip, (std::vector<std::string>{"Mo.,  1. 7. 2024", "Do.,  1. 8. 2024",
                                            "Di.,  1.10. 2024"}));
  const auto after = previewLines(day(1, 5, 2024), rule(K::MonthDay, 1, 1, 0, kModeWorkdayAfter),
                                  calendar_.get(), 2);
  // Saturday 1 June moves to Monday the 3rd, yet the next date counts from the 1st again, so the
  // shift does not carry over.
  EXPECT_EQ(after, (std::vector<std::string>{"Mo.,  3. 6. 2024", "Mo.,  1. 7. 2024"}));
}

TEST_F(PreviewText, CountPlaysNoPart) {
  // The last argument, a count of 0, does not keep the two requested lines from being filled.
  const auto lines = previewLines(day(1, 1, 2024), rule(K::Days, 1, 0, 0, kModeExact, 0),
                                  calendar_.get(), 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"Di.,  2. 1. 2024", "Mi.,  3. 1. 2024"}));
}

TEST_F(PreviewText, MissingOccurrencesReadFehler) {
  // The next 15th would fall in January 2400, past the calendar's last day, so all ten default
  // lines carry the error text.
  const auto monthly = previewLines(day(15, 12, 2399), rule(K::MonthDay, 1, 15), calendar_.get());
  EXPECT_EQ(monthly, std::vector<std::string>(10, "Fehler!"));
  // A series that runs out part-way stays out.
  const auto daily = previewLines(day(28, 12, 2399), rule(K::Days, 1), calendar_.get(), 5);
  // Index 2 is 28 + 3 = 31 December, the last valid day.
  EXPECT_EQ(daily[2], "Fr., 31.12. 2399");
  EXPECT_EQ(daily[3], "Fehler!");
  EXPECT_EQ(daily[4], "Fehler!");
}

}  // namespace
