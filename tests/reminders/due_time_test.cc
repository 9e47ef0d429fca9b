// The due-time rule as a table: when an appointment is reminded.
#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar.h"
#include "reminders/due_time.h"

namespace {

// Runs the due-time rule over a table of appointments and settings. One parameterized test turns
// each row into an appointment record and a settings object, asks reminderDueMoment for the
// moment, and compares the result with the day and minute in the row, or checks that nothing was
// reported. A separate test covers a day number outside the calendar, which a row given as day,
// month and year does not express.
struct DueCase {
  const char* name;
  int day, month, year;
  int start;  // -1 untimed
  int lead;
  int untimedTime;
  int status;
  int area, department;
  bool allAreas;  // false: only area 3 is reminded
  bool allDepartments;  // false: only department 1 is reminded
  bool enabled;
  // Expected: reminded at (dueDay.dueMonth.dueYear, dueMinute), or not at all.
  bool reminded;
  int dueDay, dueMonth, dueYear, dueMinute;
};

class DueTimeTest : public ::testing::TestWithParam<DueCase> {};

// Worked example, row AcrossMidnightAndYear: start minute 10 less a lead of 15 gives -5, so the
// reminder falls on the day before, at 1440 - 5 = 1435, which is 23:55 on 31.12.2026.
TEST_P(DueTimeTest, GivesTheDueMoment) {
  const DueCase& c = GetParam();
  AppointmentRecord r;
  r.status = c.status;
  r.date = Calendar::dayNumberOf(c.day, c.month, c.year);
  r.startTime = static_cast<std::int16_t>(c.start);
  r.duration = 30;
  r.area = static_cast<std::int16_t>(c.area);
  r.department = static_cast<std::int16_t>(c.department);
  ReminderSettings s;
  s.enabled = c.enabled;
  s.minutesBefore = static_cast<std::int16_t>(c.lead);
  s.untimedTime = static_cast<std::int16_t>(c.untimedTime);
  s.allAreas = c.allAreas;
  // The lists are filled only when the matching "all" flag is off, so the rows with the flag on
  // also show that an empty list then excludes nobody.
  if (!c.allAreas) s.areas = {3};
  s.allDepartments = c.allDepartments;
  if (!c.allDepartments) s.departments = {1};

  // A marker value no row expects. If it is still there after a refusal, the function left its
  // output alone.
  LocalMoment due = -7;
  ASSERT_EQ(reminderDueMoment(r, s, &due), c.reminded);
  if (!c.reminded) {
    EXPECT_EQ(due, -7);
    // The due fields of such a row are all zero and name no date, so they must not reach the
    // calendar conversion below.
    return;
  }
  // Compared as text, so a failing row prints two readable moments instead of two large numbers.
  EXPECT_EQ(isoMomentText(due),
            isoMomentText(localMoment(Calendar::dayNumberOf(c.dueDay, c.dueMonth, c.dueYear),
                                      c.dueMinute)));
}

constexpr int H = 60;

// 25.12.2026 is a holiday and a Friday; 1.1.2027 a holiday too.
const DueCase kCases[] = {
    {"Timed", 24, 12, 2026, 10 * H, 15, 480, 0, 3, 1, true, true, true, true, 24, 12, 2026, 9 * H + 45},
    {"Untimed", 24, 12, 2026, -1, 15, 480, 0, 3, 1, true, true, true, true, 24, 12, 2026, 8 * H},
    {"UntimedLateInTheDay", 24, 12, 2026, -1, 15, 23 * H + 59, 0, 3, 1, true, true, true, true, 24, 12, 2026, 23 * H + 59},
    {"UntimedIgnoresTheLead", 24, 12, 2026, -1, 600, 480, 0, 3, 1, true, true, true, true, 24, 12, 2026, 8 * H},
    {"AcrossMidnightAndYear", 1, 1, 2027, 10, 15, 480, 0, 3, 1, true, true, true, true, 31, 12, 2026, 23 * H + 55},
    {"AtMidnightWithoutLead", 1, 3, 2028, 0, 0, 480, 0, 3, 1, true, true, true, true, 1, 3, 2028, 0},
    {"IntoLeapDay", 1, 3, 2028, 30, 60, 480, 0, 3, 1, true, true, true, true, 29, 2, 2028, 23 * H + 30},
    {"ADayAhead", 24, 12, 2026, 9 * H, 1440, 480, 0, 3, 1, true, true, true, true, 23, 12, 2026, 9 * H},
    {"AWeekAhead", 24, 12, 2026, 9 * H, 7 * 1440, 480, 0, 3, 1, true, true, true, true, 17, 12, 2026, 9 * H},
    {"OnAHolidayNothingMoves", 25, 12, 2026, 11 * H, 15, 480, 0, 3, 1, true, true, true, true, 25, 12, 2026, 10 * H + 45},
    {"UntimedOnAHoliday", 1, 1, 2027, -1, 15, 480, 0, 3, 1, true, true, true, true, 1, 1, 2027, 8 * H},
    {"DamagedStartTimeCountsAsUntimed", 24, 12, 2026, 2000, 15, 480, 0, 3, 1, true, true, true, true, 24, 12, 2026, 8 * H},
    {"Off", 24, 12, 2026, 10 * H, 15, 480, 0, 3, 1, true, true, false, false, 0, 0, 0, 0},
    {"RecordNotInUse", 24, 12, 2026, 10 * H, 15, 480, 5, 3, 1, true, true, true, false, 0, 0, 0, 0},
    {"ChosenArea", 24, 12, 2026, 10 * H, 15, 480, 0, 3, 1, false, true, true, true, 24, 12, 2026, 9 * H + 45},
    {"AreaLeftOut", 24, 12, 2026, 10 * H, 15, 480, 0, 4, 1, false, true, true, false, 0, 0, 0, 0},
    {"ChosenDepartment", 24, 12, 2026, 10 * H, 15, 480, 0, 4, 1, true, false, true, true, 24, 12, 2026, 9 * H + 45},
    {"DepartmentLeftOut", 24, 12, 2026, 10 * H, 15, 480, 0, 3, 2, true, false, true, false, 0, 0, 0, 0},
    {"BothChosen", 24, 12, 2026, 10 * H, 15, 480, 0, 3, 1, false, false, true, true, 24, 12, 2026, 9 * H + 45},
};

// The row's name becomes part of the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rule, DueTimeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The start of 600 is an ordinary 10:00; the day number 12 is what has to cause the refusal.
TEST(DueTime, ADayOutsideTheCalendarIsNotReminded) {
  AppointmentRecord r;
  r.date = 12;
  r.startTime = 600;
  LocalMoment due = 0;
  EXPECT_FALSE(reminderDueMoment(r, ReminderSettings(), &due));
}

}  // namespace
