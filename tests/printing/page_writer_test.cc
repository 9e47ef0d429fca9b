// Line placement, wrapping and page breaks against the recording device.
#include "printing/page_writer.h"

#include <gtest/gtest.h>

#include "common/scripted_prompts.h"
#include "support/recording_print_device.h"

namespace {

// A page that holds exactly three lines of 50 units between top and bottom
// and ten characters of 20 units between left and right.
class PageWriterTest : public ::testing::Test {
 protected:
  PageWriterTest() : scoped_(prompts_), printer_(device_) {
    geometry_.left = 100;
    geometry_.right = 300;
    geometry_.top = 1000;
    geometry_.bottom = 1150;
    EXPECT_TRUE(printer_.beginDocument("LumoRask - Test"));
  }

  ScriptedPrompts prompts_;
  ScopedPrompts scoped_;
  RecordingPrintDevice device_;
  Printer printer_;
  PageGeometry geometry_;
};

TEST_F(PageWriterTest, LongListContinuesAtTheTopOfEachPage) {
  PageWriter writer(printer_, geometry_);
  for (int i = 0; i < 7; ++i) {
    writer.write("Zeile " + std::to_string(i));
    writer.newLine();
  }
  ASSERT_TRUE(printer_.endDocument());
  // Three lines a page: pages 0 and 1 are full, page 2 holds the seventh.
  EXPECT_EQ(device_.page, 2);
  EXPECT_EQ(device_.ejects, 3);  // two page ejects and the last page's
  ASSERT_EQ(device_.drawn.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(device_.drawn[i].page, i / 3);
    EXPECT_EQ(device_.drawn[i].y, 1000 + (i % 3) * 50);
    EXPECT_EQ(device_.drawn[i].x, 100);
  }
}

TEST_F(PageWriterTest, EmptyLinesAtThePageFootCostNoExtraPage) {
  PageWriter writer(printer_, geometry_);
  for (int i = 0; i < 3; ++i) {
    writer.write("x");
    writer.newLine();
  }
  writer.newLine();
  writer.newLine();
  ASSERT_TRUE(printer_.endDocument());
  EXPECT_EQ(device_.page, 0);
  EXPECT_EQ(device_.ejects, 1);
}

TEST_F(PageWriterTest, TextIsBrokenAtTheLastCharacterThatFits) {
  geometry_.right = 400;
  PageWriter writer(printer_, geometry_);
  writer.write("Mo., ");       // five characters of 20 units: x moves to 200
  writer.setLineStart(200);    // further lines ten character widths in
  writer.write("abcdefghijklmnopqrstuvwxyz");
  ASSERT_EQ(device_.drawn.size(), 4u);
  EXPECT_EQ(device_.drawn[1].text, "abcdefghij");
  EXPECT_EQ(device_.drawn[1].x, 200);
  EXPECT_EQ(device_.drawn[1].y, 1000);
  EXPECT_EQ(device_.drawn[2].text, "klmnopqrst");
  EXPECT_EQ(device_.drawn[2].x, 200);
  EXPECT_EQ(device_.drawn[2].y, 1050);
  EXPECT_EQ(device_.drawn[3].text, "uvwxyz");
  EXPECT_EQ(device_.drawn[3].y, 1100);
  EXPECT_EQ(writer.x(), 320);
}

TEST_F(PageWriterTest, ARestThatFitsNothingMovesToTheNextLine) {
  PageWriter writer(printer_, geometry_);
  writer.write("123456789");  // 180 of 200 units used
  writer.write("ab");         // not even "a" fits behind: next line
  ASSERT_EQ(device_.drawn.size(), 3u);
  EXPECT_EQ(device_.drawn[1].text, "a");
  EXPECT_EQ(device_.drawn[1].y, 1000);
  EXPECT_EQ(device_.drawn[2].text, "b");
  EXPECT_EQ(device_.drawn[2].y, 1050);
}

TEST_F(PageWriterTest, MarginsLeavingNoRoomStillEndTheJob) {
  // Right edge left of the left edge and a page shorter than one line:
  // one character a line and one line a page, but the job ends.
  geometry_.right = 50;
  geometry_.bottom = 1010;
  PageWriter writer(printer_, geometry_);
  writer.write("abc");
  ASSERT_TRUE(printer_.endDocument());
  ASSERT_EQ(device_.drawn.size(), 3u);
  EXPECT_EQ(device_.page, 2);
  for (const auto& d : device_.drawn) EXPECT_EQ(d.y, 1000);
}

TEST_F(PageWriterTest, AFailedEjectShowsItsMessageAndStopsTheOutput) {
  device_.failEjectAt = 1;
  device_.ejectFailure = PrintStatus::cancelledByProgram;
  PageWriter writer(printer_, geometry_);
  for (int i = 0; i < 9; ++i) {
    writer.write("Zeile");
    writer.newLine();
  }
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(device_.drawn.size(), 3u);
  EXPECT_EQ(device_.aborts, 1);
  EXPECT_FALSE(printer_.endDocument());
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text, "Die Anwendung hat den Druckvorgang abgebrochen");
  EXPECT_EQ(prompts_.shown()[0].caption, "Abbruch durch Anwendung");
  EXPECT_EQ(prompts_.shown()[0].icon, MessageIcon::exclamation);
}

}  // namespace
