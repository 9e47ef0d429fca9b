// Contrast ratios and the free-day colour of light and dark themes.
#include "common/colour_contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourContrast, RatiosOfKnownPairs) {
  // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. Swapping the
  // two colours must not change it.
  EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
  // Grey 119 has a luminance of about 0.184, which gives 1.05 / 0.234, or about 4.48.
  EXPECT_NEAR(contrastRatio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(contrastRatio({42, 130, 218}, {42, 130, 218}), 1.0, 1e-9);
}

struct Background {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  Rgb base;
};

// Holds no state; it exists so that TEST_P can run once for each background.
class FreeDayColour : public testing::TestWithParam<Background> {};

// Bases of the light and dark Fusion palettes, of common desktop themes, and
// the hardest case, a middle grey.
INSTANTIATE_TEST_SUITE_P(
    Themes, FreeDayColour,
    testing::Values(Background{"white", {255, 255, 255}}, Background{"black", {0, 0, 0}},
                    Background{"fusionDark", {42, 42, 42}},
                    Background{"breezeDark", {35, 38, 41}},
                    Background{"adwaitaDark", {45, 45, 45}},
                    Background{"middleGrey", {119, 119, 119}},
                    Background{"darkRed", {120, 20, 20}},
                    Background{"paleYellow", {255, 255, 220}}),
    [](const testing::TestParamInfo<Background>& info) { return std::string(info.param.name); });

TEST_P(FreeDayColour, ReadableOnTheBase) {
  const Rgb colour = freeDayColour(GetParam().base);
  EXPECT_GE(contrastRatio(colour, GetParam().base), kMinimumTextContrast);
}

TEST(FreeDayColourOnLight, KeepsTheRedOfTheDosEditionWhereItReads) {
  const Rgb colour = freeDayColour({255, 255, 255});
  EXPECT_EQ(colour.red, 178);
  EXPECT_EQ(colour.green, 34);
  EXPECT_EQ(colour.blue, 34);
}

TEST(FreeDayColourOnDark, StaysRedderThanItIsBlueOrGreen) {
  const Rgb colour = freeDayColour({42, 42, 42});
  // On a dark base the colour may differ from 178, 34, 34, but red must lead by more than 40 and
  // green must equal blue, so that it still looks red.
  EXPECT_GT(colour.red, colour.green + 40);
  EXPECT_EQ(colour.green, colour.blue);
}

}  // namespace
