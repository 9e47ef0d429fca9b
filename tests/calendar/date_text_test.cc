// The date text form and the parsers of typed dates.
#include <gtest/gtest.h>

#include "calendar/date_text.h"
#include "calendar/test_calendar.h"
#include "common/prompts.h"
#include "common/scripted_prompts.h"

namespace {

TEST(DateText, Form) {
  EXPECT_EQ(dateText(2451545), " 1. 1. 2000");
  EXPECT_EQ(dateText(kLastDayNumber), "31.12. 2399");
  EXPECT_EQ(dateTextOf(24, 12, 1999), "24.12. 1999");
  EXPECT_EQ(dateTextOf(3, 10, 2024), " 3.10. 2024");
}

class DateTextParse : public ::testing::Test {
 protected:
  void SetUp() override { calendar_->setCurrentDate(10, 6, 2023); }
  ScriptedPrompts scripted_;
  ScopedPrompts scope_{scripted_};
  std::unique_ptr<Calendar> calendar_ = testCalendar();
};

TEST_F(DateTextParse, AcceptedForms) {
  struct Case {
    const char* text;
    Date expected;
  };
  const Case cases[] = {
      {"24.12.1999", {24, 12, 1999}},   {"24/12/99", {24, 12, 1999}},
      {"24.12", {24, 12, 2023}},        {"24. Dezember 1999", {24, 12, 1999}},
      {"24. dez", {24, 12, 2023}},      {"29.2.2000", {29, 2, 2000}},
      {"29.2.04", {29, 2, 2004}},       {"1.1.80", {1, 1, 1980}},
      {"1.1.79", {1, 1, 2079}},         {"15.3.", {15, 3, 2023}},
      {"1. Dezember 2024", {1, 12, 2024}}, {"1. Dezember", {1, 12, 2023}},
      {"1. M\xE4r 2024", {1, 3, 2024}}, {"1 2 1582", {1, 2, 1582}},
      {"31.12.2399", {31, 12, 2399}},   {"1. ju 2024", {1, 6, 2024}},
  };
  for (const Case& c : cases) {
    calendar_->setCurrentDate(10, 6, 2023);
    EXPECT_TRUE(parseDateText(*calendar_, c.text)) << c.text;
    EXPECT_EQ(Calendar::dateOf(calendar_->currentDate()), c.expected) << c.text;
  }
  EXPECT_TRUE(scripted_.shown().empty());
}

TEST_F(DateTextParse, RefusedForms) {
  const char* const refused[] = {
      "31.2.2001", "31.2",      "1.1.00",    "15",          "15.",        "15.x",
      "1.1.1581",  "1.1.2400",  "1.1.2000 x", "24. Dez. 99", "",           "abc",
      "-.1.2000",  "1.-.2000",  "1-1.1.2000", "0.1.2000",    "1.13.2000",  "1. . 2000",
      "99999999999999999999.1.2000"};
  for (const char* text : refused) {
    scripted_.clear();
    calendar_->setCurrentDate(10, 6, 2023);
    EXPECT_FALSE(parseDateText(*calendar_, text)) << text;
    EXPECT_EQ(Calendar::dateOf(calendar_->currentDate()), (Date{10, 6, 2023})) << text;
    ASSERT_EQ(scripted_.shown().size(), 1u) << text;
    EXPECT_EQ(scripted_.shown()[0].text, "Datum ung\xFCltig!");
    EXPECT_EQ(scripted_.shown()[0].icon, MessageIcon::exclamation);
  }
}

TEST_F(DateTextParse, OnlyTheFirstFortyCharactersCount) {
  // What follows the 40th character is not looked at.
  const std::string text = std::string(32, '0') + "1.2.2000";
  EXPECT_TRUE(parseDateText(*calendar_, text + "x"));
  EXPECT_EQ(Calendar::dateOf(calendar_->currentDate()), (Date{1, 2, 2000}));
  EXPECT_FALSE(parseDateText(*calendar_, "0" + text));
}

// The reference year is appended to the typed day and month; a field long
// enough to push it past the 40 characters the date parser reads must not
// count the day in the current (here a leap) year.
TEST_F(DateTextParse, DayAndMonthWithLongFieldsKeepTheReferenceYear) {
  calendar_->setCurrentDate(15, 6, 2024);
  // 40 characters of their own: the year would be cut off, giving day 366.
  EXPECT_EQ(parseDayMonthText(*calendar_, "31." + std::string(35, '0') + "12"), 0);
  EXPECT_EQ(parseDayMonthText(*calendar_, "1." + std::string(37, '0') + "3"), 0);
  EXPECT_EQ(parseDayMonthText(*calendar_, "1." + std::string(30, '0') + "3"), 60);
}

TEST_F(DateTextParse, DayAndMonth) {
  EXPECT_EQ(parseDayMonthText(*calendar_, " 3.10."), 276);
  EXPECT_EQ(parseDayMonthText(*calendar_, "3/10"), 276);
  EXPECT_EQ(parseDayMonthText(*calendar_, "am 3. 10"), 276);
  EXPECT_EQ(parseDayMonthText(*calendar_, "31.12."), 365);
  EXPECT_EQ(parseDayMonthText(*calendar_, "1.1."), 1);
  EXPECT_TRUE(scripted_.shown().empty());
  EXPECT_EQ(parseDayMonthText(*calendar_, "3.10.1999"), 0);
  EXPECT_EQ(parseDayMonthText(*calendar_, "29.2."), 0);
  EXPECT_EQ(scripted_.shown().size(), 2u);
  EXPECT_EQ(parseDayMonthText(*calendar_, "3"), 0);
  EXPECT_EQ(parseDayMonthText(*calendar_, "abc"), 0);
  EXPECT_EQ(parseDayMonthText(*calendar_, "3. "), 0);
  EXPECT_EQ(Calendar::dateOf(calendar_->currentDate()), (Date{10, 6, 2023}));

  EXPECT_EQ(dayOfYearText(*calendar_, 276), " 3.10.");
  EXPECT_EQ(dayOfYearText(*calendar_, 60), " 1. 3.");
  // In a leap year the reference year moves on to a common one.
  calendar_->setCurrentDate(1, 1, 2024);
  EXPECT_EQ(dayOfYearText(*calendar_, 60), " 1. 3.");
  calendar_->setCurrentDate(1, 1, 2396);
  EXPECT_EQ(dayOfYearText(*calendar_, 365), "31.12.");
}

}  // namespace
