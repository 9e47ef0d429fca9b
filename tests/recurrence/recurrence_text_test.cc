// The description line of resubmission rules, byte for byte.
#include "recurrence/recurrence_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "recurrence/recurrence_fixture.h"

namespace {

using namespace recurrence_test;
using K = RecurrenceKind;

// One row of the table below: the rule is described with the calendar of germanTestCalendar and
// the result must equal expected byte for byte. name becomes part of the test's name, so it has to
// be unique and may hold only letters, digits and underscores.
struct TextCase {
  const char* name;
  RecurrenceRule rule;
  const char* expected;  // Windows-1252
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

// GoogleTest builds the fixture anew for each row, so no row sees a calendar that another one
// used.
class RecurrenceTextWithNames : public testing::TestWithParam<TextCase> {
 protected:
  std::unique_ptr<Calendar> calendar_ = germanTestCalendar();
};

TEST_P(RecurrenceTextWithNames, ReadsExactly) {
  EXPECT_EQ(recurrenceText(GetParam().rule, calendar_.get()), GetParam().expected);
}

// Parameters follow the kind: MonthWeekday takes interval, ordinal, weekday, so 1, -1, 4 is the
// last Friday of each month, while Year takes day, month, interval. Weekdays count from 0 for
// Monday. The literals are split after \xfc because the b and e that follow are hex digits and
// would join the escape; \xe4 before an l needs no split.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RecurrenceTextWithNames,
    testing::Values(
        TextCase{"DaysUnlimited", rule(K::Days, 3, 0, 0, kModeExact, -1),
                 "Jeden 3. Tag (exakt)   unbegrenzt"},
        TextCase{"WorkingDaysTenTimes", rule(K::WorkingDays, 1, 0, 0, kModeWorkdayAfter, 10),
                 "Jeden 1. Werktag (Wt. danach)  10 Mal"},
        TextCase{"LastFriday", rule(K::MonthWeekday, 1, -1, 4, kModeSkip, 5),
                 "Jeden 1. Mon. am 1. letzten Fr. (Ft. \xfc" "berspringen)  5 Mal"},
        TextCase{"ChristmasEve", rule(K::Year, 24, 12, 1, kModeWorkdayBefore, -1),
                 "Jedes 1. Jahr am 24. 12. (Wt. vorher)   unbegrenzt"},
        TextCase{"FortnightlyMonday", rule(K::Week, 2, 0, 0, kModeExact, 0),
                 "Alle 2 Wochen Montag. (exakt)  0 Mal"},
        TextCase{"FridayThe13th", rule(K::DayOnWeekday, 13, 4, 0, kModeExact, -1),
                 "Wenn Freitag auf den 13. f\xe4llt (exakt)   unbegrenzt"},
        // Kinds 3 and 4: no blank after the day's full stop.
        TextCase{"MonthDay", rule(K::MonthDay, 1, 15, 0, kModeExact, 1),
                 "Jeden 1. Mon. am 15. (exakt)  1 Mal"},
        TextCase{"MonthDayFromEnd", rule(K::MonthDay, 1, -1, 0, kModeExact, 1),
                 "Jeden 1. Mon. am 1.letzten  (exakt)  1 Mal"},
        TextCase{"MonthWorkingDay", rule(K::MonthWorkingDay, 3, 2, 0, kModeExact, 1),
                 "Jeden 3. Mon. am 2.Werktag (exakt)  1 Mal"},
        TextCase{"MonthWorkingDayFromEnd", rule(K::MonthWorkingDay, 1, -1, 0, kModeExact, 1),
                 "Jeden 1. Mon. am 1.letzten Werktag (exakt)  1 Mal"},
        TextCase{"MonthWeek", rule(K::MonthWeek, 2, -2, 6, kModeExact, 1),
                 "Jeden 2. Mon. i. d. 2. letzten Woche So. (exakt)  1 Mal"},
        // An unknown mode adds no words, an unknown kind reads as none.
        TextCase{"UnknownMode", rule(K::Days, 1, 0, 0, 7, 2), "Jeden 1. Tag  2 Mal"},
        TextCase{"UnknownKind", rule(static_cast<K>(12), 1, 0, 0, kModeExact, 2),
                 "Keine Wiedervorlage (exakt)  2 Mal"},
        // Kind 10 with a holiday of the calendar: its name.
        TextCase{"HolidayByName", holidayRelativeRule(holidayRule('O', 1, false), 0),
                 "Ostermontag (exakt)   unbegrenzt"},
        TextCase{"HolidayByNameWithOffset",
                 holidayRelativeRule(holidayRule('D', 359, false), -3, kModeSkip, 4),
                 "3 Tage vor 1. Weihnachtstag (Ft. \xfc" "berspringen)  4 Mal"}),
    caseName);

// A default rule has kind 0 and needs no calendar. The second check sets mode and count as well,
// and neither "(Ft. ...)" nor "5 Mal" may appear.
TEST(RecurrenceText, EmptyRuleIsNone) {
  EXPECT_EQ(recurrenceText(RecurrenceRule{}, nullptr), "Keine Wiedervorlage");
  // Kind 0 ignores the rest of the rule.
  EXPECT_EQ(recurrenceText(rule(K::None, 3, 0, 0, kModeSkip, 5), nullptr), "Keine Wiedervorlage");
}

TEST(RecurrenceText, WithoutWeekdayNamesNumbersStandIn) {
  const Calendar plain;  // no definition loaded: no names, no holiday list
  // Week and DayOnWeekday print the stored number, so 0 gives Tag0 and 4 gives Tag4, but
  // MonthWeekday prints one more, so 4 gives Tag5. The full stop that follows "Montag" is absent
  // after a number. A calendar without names and a null calendar both lead here.
  EXPECT_EQ(recurrenceText(rule(K::Week, 2, 0, 0, kModeExact, 0), &plain),
            "Alle 2 Wochen Tag0 (exakt)  0 Mal");
  EXPECT_EQ(recurrenceText(rule(K::DayOnWeekday, 13, 4), nullptr),
            "Wenn Tag4 auf den 13. f\xe4llt (exakt)   unbegrenzt");
  EXPECT_EQ(recurrenceText(rule(K::MonthWeekday, 1, -1, 4, kModeSkip, 5), nullptr),
            "Jeden 1. Mon. am 1. letzten Tag5 (Ft. \xfc" "berspringen)  5 Mal");
}

// Holidays the calendar does not list are described from their rule.
class RecurrenceTextHoliday : public testing::Test {
 protected:
  RecurrenceTextHoliday() {
    calendar_.setWeekdayNames({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                               "Samstag", "Sonntag"});
    calendar_.setHolidays({{holidayRule('D', 1, true), "Neujahr"}});
    // 2023 is a common year, which fixes the dates that day-of-year numbers turn into.
    calendar_.setCurrentDate(15, 6, 2023);
  }
  // Mode and count keep their defaults, so the expected texts end in "(exakt)   unbegrenzt".
  std::string text(const HolidayRule& holiday, int offset, char letter = 'G') {
    RecurrenceRule r = holidayRelativeRule(holiday, offset);
    r.calendarLetter = static_cast<std::uint8_t>(letter);
    return recurrenceText(r, &calendar_);
  }
  Calendar calendar_;
};

TEST_F(RecurrenceTextHoliday, EasterAndAdvent) {
  EXPECT_EQ(text(holidayRule('O', 0, true), -2), "2 Tage vor Ostersonntag (exakt)   unbegrenzt");
  // The rule's own distance of 49 goes into brackets, apart from the offset of 3 in front. Both
  // parts bring a blank, hence two before the bracket. With offset 0 the front part is dropped and
  // one blank remains.
  EXPECT_EQ(text(holidayRule('O', 49, true), 3),
            "3 Tage nach  (49 Tage nach Ostersonntag) (exakt)   unbegrenzt");
  EXPECT_EQ(text(holidayRule('A', -7, true), 0), " (7 Tage vor 1. Advent) (exakt)   unbegrenzt");
}

TEST_F(RecurrenceTextHoliday, DayOfYearRules) {
  // Day 276 of a common year is 3 October.
  EXPECT_EQ(text(holidayRule('D', 276, true), 0), " 3.10. (exakt)   unbegrenzt");
  // The letter decides about "chr. ": 'X' adds it to a 'D' rule, 'G' does not, and an 'M' rule
  // goes without it even under 'X'.
  EXPECT_EQ(text(holidayRule('D', 276, true), 0, 'X'), "chr.  3.10. (exakt)   unbegrenzt");
  EXPECT_EQ(text(holidayRule('M', 276, true), 0, 'X'), " 3.10. (exakt)   unbegrenzt");
  // January has 31 days, so day 50 is 19 February.
  EXPECT_EQ(text(holidayRule('W', 50, true, 0), 0),
            "dem ersten Montag ab dem 19. 2. (exakt)   unbegrenzt");
  // Shown in a leap year, the day is that of the next common year.
  calendar_.setCurrentDate(1, 1, 2024);
  // Day 60 would be 29 February in 2024; in a common year February ends with day 59, which makes
  // it 1 March.
  EXPECT_EQ(text(holidayRule('W', 60, true, 0), 0),
            "dem ersten Montag ab dem  1. 3. (exakt)   unbegrenzt");
}

TEST_F(RecurrenceTextHoliday, LeapDayAndUnknownLetters) {
  EXPECT_EQ(text(holidayRule('S', 0, true), 1), "1 Tage nach Schalttag (exakt)   unbegrenzt");
  EXPECT_EQ(text(holidayRule('S', 2, true), 0, 'F'), "2. Schalttag (exakt)   unbegrenzt");
  // An unknown letter gives no name, but the offset is still written.
  EXPECT_EQ(text(holidayRule('Z', 5, true), 4), "4 Tage nach  (exakt)   unbegrenzt");
}

TEST(RecurrenceText, HolidayWithoutCalendar) {
  // Without a calendar there is no year to turn the day number into a date, so the number itself
  // is shown.
  EXPECT_EQ(recurrenceText(holidayRelativeRule(holidayRule('D', 276, true), 0), nullptr),
            "chr. 276. Tag (exakt)   unbegrenzt");  // calendar letter 0
  EXPECT_EQ(recurrenceText(holidayRelativeRule(holidayRule('W', 50, true, 2), 0), nullptr),
            "Tag2 ab dem 50. Tag d. J. (exakt)   unbegrenzt");
}

TEST(RecurrenceText, LongHolidayNameIsCutAt255) {
  Calendar calendar;
  // "5 Tage nach " has 12 characters, so with the name the text reaches 267 before mode and count
  // are added. The cut takes the end and leaves the front whole.
  const std::string name(255, 'x');
  calendar.setHolidays({{holidayRule('O', 0, true), name}});
  const std::string text =
      recurrenceText(holidayRelativeRule(holidayRule('O', 0, true), 5), &calendar);
  EXPECT_EQ(text.size(), kMaxRecurrenceTextLength);
  EXPECT_EQ(text.substr(0, 14), "5 Tage nach xx");
}

}  // namespace
