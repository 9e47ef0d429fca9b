// Where the printable part of a page lies: the millimetre margins of the
// print options turned into device units.
#pragma once

#include <cstdint>

// Margins in millimetres, as the print options hold them. Any value is
// accepted, also 0 or a negative one.
struct PrintMargins {
  std::int16_t left = 5;
  std::int16_t right = 5;
  std::int16_t top = 10;
  std::int16_t bottom = 10;
};

// In device units; lines start at `left` and go down from `top`.
struct PageGeometry {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Device units per millimetre; 0 when the size in millimetres is not known.
double pixelsPerMm(int resolution, int sizeMm);

// Nearest integer, halves away from zero.
int roundHalfAway(double value);

// `pageWidth` and `pageHeight` are the last addressable unit across and
// down (resolution minus one).
PageGeometry pageGeometry(const PrintMargins& margins, double pixelsPerMmX,
                          double pixelsPerMmY, int pageWidth, int pageHeight);
