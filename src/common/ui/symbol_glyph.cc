/*
 * Gives a symbol byte as a string of one character: values below 32 index a table, 127 is the
 * house, and the rest go through toQt.
 */
#include "common/ui/symbol_glyph.h"

#include <string>

#include "common/ui/qt_text.h"

namespace {

// Code page 437's pictures of the control codes 0..31.
constexpr char16_t kControlGlyphs[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

constexpr char16_t kHouse = u'\u2302';  // 127

}  // namespace

QString symbolGlyph(std::uint8_t symbol) {
  // Symbol 0 is taken here too and shows as a blank.
  if (symbol < 32) return QString(QChar(kControlGlyphs[symbol]));
  if (symbol == 127) return QString(QChar(kHouse));
  return toQt(std::string(1, static_cast<char>(symbol)));
}
