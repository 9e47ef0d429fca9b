// Margins in millimetres against device units.
#include "printing/page_geometry.h"

#include <gtest/gtest.h>

// 2400 / 203 is about 11.82 units per millimetre, so 5 mm gives 59.1, rounded to 59. The right
// edge is 2399 - 59 = 2340.
TEST(PageGeometry, MillimetreMarginsRoundToNearestUnit) {
  double perMm = pixelsPerMm(2400, 203);
  EXPECT_NEAR(perMm, 11.82, 0.005);
  PrintMargins margins;
  margins.left = 5;
  margins.right = 5;
  margins.top = 0;
  margins.bottom = 0;
  PageGeometry g = pageGeometry(margins, perMm, perMm, 2399, 3399);
  EXPECT_EQ(g.left, 59);
  EXPECT_EQ(g.right, 2340);
  EXPECT_EQ(g.top, 0);
  EXPECT_EQ(g.bottom, 3399);
}

// Negative margins are not clamped: -2 mm at 10.25 is -20.5, which puts the right edge 21 units
// beyond 999.
TEST(PageGeometry, NegativeMarginsReachBeyondThePrintableArea) {
  PrintMargins margins;
  margins.left = -2;
  margins.right = -2;
  margins.top = -1;
  margins.bottom = 0;
  PageGeometry g = pageGeometry(margins, 10.25, 10.0, 999, 999);
  EXPECT_EQ(g.left, -21);  // -20.5 rounds away from zero
  EXPECT_EQ(g.right, 999 + 21);
  EXPECT_EQ(g.top, -10);
}

TEST(PageGeometry, HalvesRoundAwayFromZero) {
  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(2.4999), 2);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(-2.4999), -2);
}

// A size of 0 must not lead to a division by zero.
TEST(PageGeometry, UnknownPhysicalSizeGivesZero) {
  EXPECT_EQ(pixelsPerMm(2400, 0), 0.0);
}
