// Conversion of the print font record to and from QFont.
#include "printing/ui/printer_font_qt.h"

#include <QFontInfo>
#include <algorithm>
#include <cmath>

#include "common/ui/qt_text.h"

namespace {

// Pitch bits of the record's pitch-and-family byte.
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kVariablePitch = 2;
constexpr std::uint8_t kItalicOn = 255;

}  // namespace

QFont qFontFromRecord(const PrinterFont& record, int dpi) {
  QFont font;
  // Without a usable resolution one point counts as one device unit.
  if (dpi <= 0) dpi = 72;
  if (record.height == 0) {
    // The default size in device units: 10 points at 600 dpi are 10 * 600 / 72 = 83.3, so 83
    // pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(kDefaultPrintPointSize * dpi / 72.0))));
  } else {
    if (!record.faceName.empty()) font.setFamily(toQt(record.faceName));
    // The two low bits hold the pitch; the others belong to the family and are masked out.
    if ((record.pitchAndFamily & 3) == kFixedPitch) font.setFixedPitch(true);
    font.setPixelSize(std::max(1, std::abs(static_cast<int>(record.height))));
  }
  // Weight 0 leaves Qt's default weight; others are kept within the 1 to 1000 that QFont accepts.
  if (record.weight > 0)
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(record.weight, 1, 1000)));
  font.setItalic(record.italic != 0);
  font.setUnderline(record.underline != 0);
  font.setStrikeOut(record.strikeOut != 0);
  return font;
}

// The height is stored negative, as a character height: 12 points at 600 dpi become 100 device
// units and a height of -100.
PrinterFont recordFromQFont(const QFont& font, int dpi) {
  if (dpi <= 0) dpi = 72;
  PrinterFont record;
  double points = font.pointSizeF();
  // pointSizeF() is -1 for a font sized in pixels, as qFontFromRecord makes them; its pixel size
  // is then taken unchanged.
  int pixels = points > 0 ? static_cast<int>(std::lround(points * dpi / 72.0)) : font.pixelSize();
  // A record of height 0 would mean "no font chosen".
  record.height = static_cast<std::int16_t>(-std::clamp(pixels, 1, 32767));
  record.weight = static_cast<std::int16_t>(font.weight());
  record.italic = font.italic() ? kItalicOn : 0;
  record.underline = font.underline() ? 1 : 0;
  record.strikeOut = font.strikeOut() ? 1 : 0;
  // QFontInfo describes the font actually matched, not just the pitch that was asked for.
  record.pitchAndFamily = QFontInfo(font).fixedPitch() ? kFixedPitch : kVariablePitch;
  record.faceName = fromQt(font.family()).substr(0, kMaxFaceNameLength);
  return record;
}
