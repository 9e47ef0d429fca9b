// The list window's line of an appointment, shared with the clipboard's
// text form and `lumo list`.
#include "views/list_line.h"

#include <gtest/gtest.h>

#include "support/views_fixtures.h"
#include "views/list_selection.h"

namespace {

TEST(ListLine, ColumnsOfTheThreeListKinds) {
  MasterData data = sampleMasterData();
  Appointment a = sampleAppointment(3, 4, 1995, 870, 60, 0, 3, "Kundenbesuch");
  EXPECT_EQ(appointmentLine(data.departments, data.areas, kListAll, a.record),
            " 3.\t 4.\t 1995\t14:30\t* Vertrieb\tKundenbesuch");
  EXPECT_EQ(appointmentLine(data.departments, data.areas, kListOneDepartment, a.record),
            " 3.\t 4.\t 1995\t14:30\t* \tKundenbesuch");
  EXPECT_EQ(appointmentLine(data.departments, data.areas, kListOneArea, a.record),
            " 3.\t 4.\t 1995\t14:30\tVertrieb\tKundenbesuch");
}

TEST(ListLine, NoTimeUnknownAreaAndLongDepartment) {
  MasterData data = sampleMasterData();
  Appointment a = sampleAppointment(24, 12, 1994, -1, 5, 1, 77, "Feier");
  // No time: an empty column; unknown area: a blank symbol; the department
  // cut to ten characters.
  EXPECT_EQ(appointmentLine(data.departments, data.areas, kListAll, a.record),
            "24.\t12.\t 1994\t\t  Lagerverwa\tFeier");
}

TEST(ListLine, DateOutsideTheRangeIsWrittenAsItsNumber) {
  MasterData data = sampleMasterData();
  Appointment a = sampleAppointment(1, 1, 2000, -1, 5, 0, 3, "x");
  a.record.date = 0;
  EXPECT_EQ(appointmentLine(data.departments, data.areas, kListOneArea, a.record),
            "0\t\t\t\tVertrieb\tx");
}

}  // namespace
