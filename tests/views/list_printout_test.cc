// The printed list against the recording device: header lines, start lines
// with weekday, date and time span, italics on free days, indentation,
// department and area options.
#include "views/list_printout.h"

#include <gtest/gtest.h>

#include "common/scripted_prompts.h"
#include "support/recording_print_device.h"
#include "support/views_fixtures.h"
#include "views/list_selection.h"

namespace {

class ListPrintoutTest : public ::testing::Test {
 protected:
  ListPrintoutTest()
      : calendar_(makeGermanCalendar()), data_(sampleMasterData()), scoped_(prompts_) {
    geometry_.left = 100;
    geometry_.right = 2000;
    geometry_.top = 200;
    geometry_.bottom = 3000;
  }

  void print(const ListPrintOptions& options) {
    Printer printer(device_);
    ASSERT_TRUE(printer.beginDocument("LumoRask - test"));
    layOutList(printer, geometry_, *calendar_, data_.departments, data_.areas, list_, options);
    ASSERT_TRUE(printer.endDocument());
  }

  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
  ScriptedPrompts prompts_;
  ScopedPrompts scoped_;
  RecordingPrintDevice device_;
  PageGeometry geometry_;
  AppointmentList list_;
};

TEST_F(ListPrintoutTest, WeekListOfAllAppointments) {
  list_.period = kPeriodWeek;
  list_.listKind = kListAll;
  list_.insert(sampleAppointment(17, 4, 1995, 600, 90, 0, 3, "Kundenbesuch"));  // Easter Monday
  list_.insert(sampleAppointment(18, 4, 1995, -1, 5, 1, 4, "Inventur"));
  ListPrintOptions options;
  options.printDepartment = true;
  options.printAreas = 2;
  print(options);

  std::vector<RecordingPrintDevice::Drawn> d = device_.drawn;
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[0].text, "Mo., 17. 4. 1995, 10:00 - 11:30 ");
  EXPECT_TRUE(d[0].italic);  // a holiday
  EXPECT_EQ(d[0].x, 100);
  EXPECT_EQ(d[1].text, "Vertrieb");
  EXPECT_FALSE(d[1].italic);
  EXPECT_EQ(d[2].text, " - ");
  EXPECT_EQ(d[3].text, "*");
  // The text line stands ten average character widths in.
  EXPECT_EQ(d[4].text, "Kundenbesuch");
  EXPECT_EQ(d[4].x, 100 + 10 * 20);
  EXPECT_EQ(d[4].y, 250);
  // One empty line between appointments.
  EXPECT_EQ(d[5].text, "Di., 18. 4. 1995 ");
  EXPECT_FALSE(d[5].italic);
  EXPECT_EQ(d[5].y, 350);
  // Each appointment's start line begins at the left margin again.
  EXPECT_EQ(d[5].x, 100);
  EXPECT_EQ(d[6].text, "Lagerverwaltung");
  EXPECT_EQ(d[8].text, "R");
  EXPECT_EQ(d[9].text, "Inventur");
}

TEST_F(ListPrintoutTest, DayListOfOneDepartmentHasHeaderLinesAndNoDepartmentColumn) {
  list_.period = kPeriodDay;
  list_.listKind = kListOneDepartment;
  list_.firstDay = list_.lastDay = Calendar::dayNumberOf(18, 4, 1995);
  list_.departmentFrom = list_.departmentTo = 0;
  list_.insert(sampleAppointment(18, 4, 1995, 480, 30, 0, 3, "Besprechung"));
  list_.insert(sampleAppointment(18, 4, 1995, -1, 5, 0, 3, "Ohne Zeit"));
  ListPrintOptions options;
  options.printAreas = 1;
  print(options);

  std::vector<std::string> texts = device_.textsOnPage(0);
  EXPECT_EQ(texts, (std::vector<std::string>{"Di., 18. 4. 1995", "Vertrieb", "08:00 - 08:30 ",
                                             "Kunde", "Besprechung", "Kunde", "Ohne Zeit"}));
  // Header, name, empty line: the first appointment starts on the fourth line.
  EXPECT_EQ(device_.drawn[2].y, 200 + 3 * 50);
  // Without date or time the start line and the further lines stand at the
  // left margin, also after an indented appointment.
  EXPECT_EQ(device_.drawn[5].x, 100);
  EXPECT_EQ(device_.drawn[6].x, 100);
}

TEST_F(ListPrintoutTest, PrintListTakesThePrintersFontWhenNoneWasChosen) {
  list_.period = kPeriodAll;
  list_.listKind = kListAll;
  list_.insert(sampleAppointment(18, 4, 1995, -1, 5, 0, 3, "x"));
  Printer printer(device_);
  ListPrintOptions options;
  options.font.pitchAndFamily = 7;  // height 0: not chosen yet
  PrintMargins margins;
  ASSERT_TRUE(printList(printer, margins, *calendar_, data_.departments, data_.areas, list_,
                        "Gesamt - Gesamt", &options));
  EXPECT_EQ(device_.title, "LumoRask - Gesamt - Gesamt");
  EXPECT_TRUE(sameFont(options.font, printer.fontRecord()));
  // Margins 5 and 10 mm at 2400 units over 203 mm and 3400 over 288 mm.
  EXPECT_EQ(device_.drawn.at(0).x, 59);
  EXPECT_EQ(device_.drawn.at(0).y, 118);
}

}  // namespace
