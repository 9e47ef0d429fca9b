// How an area's symbol byte is shown. The control codes 1..31 and 127 have
// no glyph of their own in Windows-1252; the DOS edition's lists showed
// them as code page 437 does (☺ ☻ ♥ ♦ ... ⌂), so they are drawn so here,
// tab and line feed included. Every other byte is its Windows-1252 letter.
#pragma once

#include <QString>
#include <cstdint>

QString symbolGlyph(std::uint8_t symbol);
