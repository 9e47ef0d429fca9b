/*
 * Turns colours into linear-light luminances, compares two of them as a ratio and, by that ratio,
 * moves a preferred colour towards black or white until it can be read on its background.
 */
#include "common/colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(int channel) {
  const double c = std::clamp(channel, 0, 255) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Rgb mix(const Rgb& from, const Rgb& to, double share) {
  auto blend = [share](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * share));
  };
  return Rgb{blend(from.red, to.red), blend(from.green, to.green), blend(from.blue, to.blue)};
}

// The firebrick red the DOS edition's lists used for free days.
constexpr Rgb kFreeDayRed{178, 34, 34};

}  // namespace

double relativeLuminance(const Rgb& colour) {
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
         0.0722 * linear(colour.blue);
}

double contrastRatio(const Rgb& a, const Rgb& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readableColour(const Rgb& preferred, const Rgb& background, double minimum) {
  if (contrastRatio(preferred, background) >= minimum) return preferred;
  const Rgb black{0, 0, 0};
  const Rgb white{255, 255, 255};
  const Rgb target =
      contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
  // Steps of 5 % make the first hit the least changed of the candidates tried. Step 20 would be
  // `target` itself, returned below without a check against `minimum`.
  for (int step = 1; step < 20; ++step) {
    const Rgb candidate = mix(preferred, target, step / 20.0);
    if (contrastRatio(candidate, background) >= minimum) return candidate;
  }
  return target;
}

// On white the red reaches about 6.7 and is kept; on black only about 3.1, so it is mixed towards
// white.
Rgb freeDayColour(const Rgb& background) { return readableColour(kFreeDayRed, background); }
