// Colours of the custom-painted windows, taken from the widget's palette so
// that they follow light and dark themes.
#pragma once

#include <QColor>
#include <QPalette>

#include "common/colour_contrast.h"

// The free-day red, made readable on the palette's Base colour.
inline QColor freeDayColour(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const Rgb colour = freeDayColour(Rgb{base.red(), base.green(), base.blue()});
  return QColor(colour.red, colour.green, colour.blue);
}
