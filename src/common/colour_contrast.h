// Colour contrast as the accessibility guidelines measure it: the relative
// luminance of sRGB colours and the ratio between two of them, and the
// colour of free days in the calendar windows derived from the background
// so that it stays readable in light and dark themes.
#pragma once

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The relative luminance, 0 (black) .. 1 (white).
double relativeLuminance(const Rgb& colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const Rgb& a, const Rgb& b);

// The smallest contrast accepted for text: 4.5 to 1.
constexpr double kMinimumTextContrast = 4.5;

// `preferred` when it stands out from `background` by at least `minimum`;
// otherwise `preferred` mixed in steps towards black or white, whichever
// contrasts more with the background, until it does. Black or white alone
// always reach 4.5 to 1 against any background.
Rgb readableColour(const Rgb& preferred, const Rgb& background,
                   double minimum = kMinimumTextContrast);

// The red of free days ("Feiertage" and weekend) against a background.
Rgb freeDayColour(const Rgb& background);
