// Comparison of print font records.
#include "printing/print_device.h"

// Compares two font records field by field, so a difference in a single attribute or in the
// spelling or case of the face name already makes them different fonts.
bool sameFont(const PrinterFont& a, const PrinterFont& o) {
  return a.height == o.height && a.width == o.width && a.escapement == o.escapement &&
         a.orientation == o.orientation && a.weight == o.weight && a.italic == o.italic &&
         a.underline == o.underline && a.strikeOut == o.strikeOut && a.charSet == o.charSet &&
         a.outPrecision == o.outPrecision && a.clipPrecision == o.clipPrecision &&
         a.quality == o.quality && a.pitchAndFamily == o.pitchAndFamily &&
         a.faceName == o.faceName;
}
