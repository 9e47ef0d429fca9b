// Which added appointments an open list takes in.
#include "views/list_filter.h"

#include <gtest/gtest.h>

#include "support/views_fixtures.h"
#include "views/text_search.h"

namespace {

// Narrows one list step by step and asks after each step whether a record still belongs; limits
// set earlier stay in force for the later checks.
TEST(ListFilter, DayDepartmentAreaAndTextRanges) {
  AppointmentList list;
  list.firstDay = Calendar::dayNumberOf(3, 4, 1995);
  list.lastDay = Calendar::dayNumberOf(9, 4, 1995);
  list.departmentFrom = list.departmentTo = 0;

  // The 9th is also lastDay, so this shows the period includes its last day.
  Appointment in = sampleAppointment(9, 4, 1995, -1, 5, 0, 3, "Besuch bei Meier");
  EXPECT_TRUE(belongsToList(list, in.record));
  Appointment otherDepartment = sampleAppointment(5, 4, 1995, -1, 5, 1, 4, "x");
  EXPECT_FALSE(belongsToList(list, otherDepartment.record));
  Appointment afterThePeriod = sampleAppointment(10, 4, 1995, -1, 5, 0, 3, "x");
  EXPECT_FALSE(belongsToList(list, afterThePeriod.record));

  list.areaFrom = list.areaTo = 4;
  EXPECT_FALSE(belongsToList(list, in.record));
  // Opens the area range again so that area 3 fits and only the text filter can decide the checks
  // below.
  list.areaFrom = 0;
  list.areaTo = 32767;

  list.hasTextFilter = true;
  list.ignoreCase = true;
  list.textFilter = compilePattern("meier", true).bytes;
  EXPECT_TRUE(belongsToList(list, in.record));
  list.textFilter = compilePattern("Schulz", true).bytes;
  EXPECT_FALSE(belongsToList(list, in.record));
}

}  // namespace
