// Margins to device units.
#include "printing/page_geometry.h"

#include <cmath>

// Turns millimetre margins into device units: a scale per axis, multiplied by each margin and
// rounded. An unknown size gives scale 0, which makes the margins vanish instead of dividing by
// zero.
double pixelsPerMm(int resolution, int sizeMm) {
  if (sizeMm <= 0) return 0.0;
  return static_cast<double>(resolution) / sizeMm;
}

// 2.5 becomes 3 and -2.5 becomes -3.
int roundHalfAway(double value) {
  return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

PageGeometry pageGeometry(const PrintMargins& margins, double pixelsPerMmX,
                          double pixelsPerMmY, int pageWidth, int pageHeight) {
  PageGeometry g;
  g.left = roundHalfAway(margins.left * pixelsPerMmX);
  g.top = roundHalfAway(margins.top * pixelsPerMmY);
  // With 1999 as the last unit and 10 units per millimetre, a 5 mm margin gives 1999 - 50 = 1949.
  g.right = pageWidth - roundHalfAway(margins.right * pixelsPerMmX);
  g.bottom = pageHeight - roundHalfAway(margins.bottom * pixelsPerMmY);
  return g;
}
