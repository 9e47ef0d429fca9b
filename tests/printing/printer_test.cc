// The print job over the recording device: document start, fonts across
// pages, failure messages.
#include "printing/printer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/codepage.h"
#include "common/scripted_prompts.h"
#include "support/recording_print_device.h"

namespace {

TEST(Printer, PageSizeAndResolutionComeFromTheDevice) {
  RecordingPrintDevice device;
  Printer printer(device);
  EXPECT_EQ(printer.pageWidth(), 2399);
  EXPECT_EQ(printer.pageHeight(), 3399);
  // The ratio of pixels to millimetres is a fraction, so it is compared within 0.005, while the
  // whole-number values around it must match exactly.
  EXPECT_NEAR(printer.pixelsPerMmX(), 11.82, 0.005);
  EXPECT_EQ(printer.lineHeight(), 50);
  EXPECT_EQ(printer.averageCharWidth(), 20);
}

// A title of 250 characters must not stop the job: beginDocument still succeeds, and the device
// receives the first 100.
TEST(Printer, KeepsTheFirstHundredCharactersOfTheTitle) {
  RecordingPrintDevice device;
  Printer printer(device);
  ASSERT_TRUE(printer.beginDocument(std::string(250, 'T')));
  EXPECT_EQ(device.title.size(), 100u);
}

// The font is selected once, before the page change, so the font the device holds after newPage
// shows whether the printer handed it over again.
TEST(Printer, ANewPageSelectsTheJobsFontAgain) {
  RecordingPrintDevice device;
  Printer printer(device);
  ASSERT_TRUE(printer.beginDocument("LumoRask"));
  PrinterFont italic;
  italic.height = 30;
  italic.italic = 255;
  printer.selectFont(italic);
  ASSERT_TRUE(printer.newPage());
  EXPECT_TRUE(sameFont(device.currentFont, italic));
  printer.drawText(0, 0, "x");
  EXPECT_TRUE(device.drawn.back().italic);
}

// Without beginDocument the two calls answer differently: drawText drops the text silently, while
// newPage reports false.
TEST(Printer, DrawsNothingWithoutAnOpenDocument) {
  RecordingPrintDevice device;
  Printer printer(device);
  printer.drawText(1, 1, "x");
  EXPECT_TRUE(device.drawn.empty());
  EXPECT_FALSE(printer.newPage());
}

struct FailureCase {
  PrintStatus status;
  const char* text;
  const char* caption;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.text; }

class PrinterStartFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrinterStartFailure, ShowsTheMessageOfItsKind) {
  ScriptedPrompts prompts;
  ScopedPrompts scoped(prompts);
  RecordingPrintDevice device;
  // The device answers the document start with this status, so it has to be set before
  // beginDocument is called.
  device.startResult = GetParam().status;
  Printer printer(device);
  EXPECT_FALSE(printer.beginDocument("LumoRask"));
  EXPECT_FALSE(printer.printing());
  ASSERT_EQ(prompts.shown().size(), 1u);
  // The expected texts are UTF-8 literals while the prompt carries ANSI text, so they are
  // converted before the comparison.
  EXPECT_EQ(prompts.shown()[0].text, utf8ToAnsi(GetParam().text));
  EXPECT_EQ(prompts.shown()[0].caption, utf8ToAnsi(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(
    PrintErrorKinds, PrinterStartFailure,
    ::testing::Values(
        FailureCase{PrintStatus::cannotStart, "Ich kann den Drucker nicht aktivieren",
                    "Drucker-Fehler"},
        FailureCase{PrintStatus::noCancelDialog, "Ich kann den Abbruch-Dialog nicht erstellen",
                    "Drucker-Fehler"},
        FailureCase{PrintStatus::noCancelProcedure,
                    "Ich kann die Fehler-Prozedur nicht installieren", "Fehler"}));

TEST(Printer, AFailedEndShowsTheDeviceFailure) {
  ScriptedPrompts prompts;
  ScopedPrompts scoped(prompts);
  RecordingPrintDevice device;
  // The job turns no page, so the first eject is the one endDocument causes; the failure shows up
  // there and not at the start.
  device.failEjectAt = 1;
  device.ejectFailure = PrintStatus::outOfDisk;
  Printer printer(device);
  ASSERT_TRUE(printer.beginDocument("LumoRask"));
  EXPECT_FALSE(printer.endDocument());
  ASSERT_EQ(prompts.shown().size(), 1u);
  EXPECT_EQ(prompts.shown()[0].caption, utf8ToAnsi("Nicht genügend Disketten-Speicher"));
}

}  // namespace
