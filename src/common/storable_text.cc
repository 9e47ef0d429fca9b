// Checks and adapts texts for the data files; see storable_text.h.
#include "common/storable_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/codepage.h"

namespace {

// One code point and the text that takes its place. The text is plain ASCII, so storableText can
// append it under either character set without converting or checking it; new entries must keep to
// that. An empty text makes the character vanish. The text is not null in any entry, because
// standInFor uses nullptr to say that there is no entry.
struct StandIn {
  char32_t codePoint;
  const char* text;
};

// Sorted by code point. Latin letters with diacritics stand in for their
// base letters (from Unicode's decompositions, plus the letters that have
// none, such as "Ł"); punctuation for its ASCII look-alike.
const StandIn kStandIns[] = {
    {0x00A0, " "},
    {0x00A2, "ct"},
    {0x00A3, "GBP"},
    {0x00A5, "JPY"},
    {0x00A6, "|"},
    {0x00A7, "Par."},
    {0x00A9, "(C)"},
    {0x00AB, "\""},
    {0x00AD, ""},
    {0x00AE, "(R)"},
    {0x00B0, "Grad"},
    {0x00B2, "2"},
    {0x00B3, "3"},
    {0x00B5, "u"},
    {0x00B7, "*"},
    {0x00B9, "1"},
    {0x00BB, "\""},
    {0x00BC, "1/4"},
    {0x00BD, "1/2"},
    {0x00BE, "3/4"},
    {0x00C0, "A"},
    {0x00C1, "A"},
    {0x00C2, "A"},
    {0x00C3, "A"},
    {0x00C4, "A"},
    {0x00C5, "A"},
    {0x00C6, "AE"},
    {0x00C7, "C"},
    {0x00C8, "E"},
    {0x00C9, "E"},
    {0x00CA, "E"},
    {0x00CB, "E"},
    {0x00CC, "I"},
    {0x00CD, "I"},
    {0x00CE, "I"},
    {0x00CF, "I"},
    {0x00D0, "D"},
    {0x00D1, "N"},
    {0x00D2, "O"},
    {0x00D3, "O"},
    {0x00D4, "O"},
    {0x00D5, "O"},
    {0x00D6, "O"},
    {0x00D7, "x"},
    {0x00D8, "O"},
    {0x00D9, "U"},
    {0x00DA, "U"},
    {0x00DB, "U"},
    {0x00DC, "U"},
    {0x00DD, "Y"},
    {0x00DE, "Th"},
    {0x00DF, "ss"},
    {0x00E0, "a"},
    {0x00E1, "a"},
    {0x00E2, "a"},
    {0x00E3, "a"},
    {0x00E4, "a"},
    {0x00E5, "a"},
    {0x00E6, "ae"},
    {0x00E7, "c"},
    {0x00E8, "e"},
    {0x00E9, "e"},
    {0x00EA, "e"},
    {0x00EB, "e"},
    {0x00EC, "i"},
    {0x00ED, "i"},
    {0x00EE, "i"},
    {0x00EF, "i"},
    {0x00F0, "d"},
    {0x00F1, "n"},
    {0x00F2, "o"},
    {0x00F3, "o"},
    {0x00F4, "o"},
    {0x00F5, "o"},
    {0x00F6, "o"},
    {0x00F7, ":"},
    {0x00F8, "o"},
    {0x00F9, "u"},
    {0x00FA, "u"},
    {0x00FB, "u"},
    {0x00FC, "u"},
    {0x00FD, "y"},
    {0x00FE, "th"},
    {0x00FF, "y"},
    {0x0100, "A"},
    {0x0101, "a"},
    {0x0102, "A"},
    {0x0103, "a"},
    {0x0104, "A"},
    {0x0105, "a"},
    {0x0106, "C"},
    {0x0107, "c"},
    {0x0108, "C"},
    {0x0109, "c"},
    {0x010A, "C"},
    {0x010B, "c"},
    {0x010C, "C"},
    {0x010D, "c"},
    {0x010E, "D"},
    {0x010F, "d"},
    {0x0110, "D"},
    {0x0111, "d"},
    {0x0112, "E"},
    {0x0113, "e"},
    {0x0114, "E"},
    {0x0115, "e"},
    {0x0116, "E"},
    {0x0117, "e"},
    {0x0118, "E"},
    {0x0119, "e"},
    {0x011A, "E"},
    {0x011B, "e"},
    {0x011C, "G"},
    {0x011D, "g"},
    {0x011E, "G"},
    {0x011F, "g"},
    {0x0120, "G"},
    {0x0121, "g"},
    {0x0122, "G"},
    {0x0123, "g"},
    {0x0124, "H"},
    {0x0125, "h"},
    {0x0126, "H"},
    {0x0127, "h"},
    {0x0128, "I"},
    {0x0129, "i"},
    {0x012A, "I"},
    {0x012B, "i"},
    {0x012C, "I"},
    {0x012D, "i"},
    {0x012E, "I"},
    {0x012F, "i"},
    {0x0130, "I"},
    {0x0131, "i"},
    {0x0132, "IJ"},
    {0x0133, "ij"},
    {0x0134, "J"},
    {0x0135, "j"},
    {0x0136, "K"},
    {0x0137, "k"},
    {0x0138, "k"},
    {0x0139, "L"},
    {0x013A, "l"},
    {0x013B, "L"},
    {0x013C, "l"},
    {0x013D, "L"},
    {0x013E, "l"},
    {0x0141, "L"},
    {0x0142, "l"},
    {0x0143, "N"},
    {0x0144, "n"},
    {0x0145, "N"},
    {0x0146, "n"},
    {0x0147, "N"},
    {0x0148, "n"},
    {0x014A, "N"},
    {0x014B, "n"},
    {0x014C, "O"},
    {0x014D, "o"},
    {0x014E, "O"},
    {0x014F, "o"},
    {0x0150, "O"},
    {0x0151, "o"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x0154, "R"},
    {0x0155, "r"},
    {0x0156, "R"},
    {0x0157, "r"},
    {0x0158, "R"},
    {0x0159, "r"},
    {0x015A, "S"},
    {0x015B, "s"},
    {0x015C, "S"},
    {0x015D, "s"},
    {0x015E, "S"},
    {0x015F, "s"},
    {0x0160, "S"},
    {0x0161, "s"},
    {0x0162, "T"},
    {0x0163, "t"},
    {0x0164, "T"},
    {0x0165, "t"},
    {0x0166, "T"},
    {0x0167, "t"},
    {0x0168, "U"},
    {0x0169, "u"},
    {0x016A, "U"},
    {0x016B, "u"},
    {0x016C, "U"},
    {0x016D, "u"},
    {0x016E, "U"},
    {0x016F, "u"},
    {0x0170, "U"},
    {0x0171, "u"},
    {0x0172, "U"},
    {0x0173, "u"},
    {0x0174, "W"},
    {0x0175, "w"},
    {0x0176, "Y"},
    {0x0177, "y"},
    {0x0178, "Y"},
    {0x0179, "Z"},
    {0x017A, "z"},
    {0x017B, "Z"},
    {0x017C, "z"},
    {0x017D, "Z"},
    {0x017E, "z"},
    {0x017F, "s"},
    {0x0192, "f"},
    {0x01A0, "O"},
    {0x01A1, "o"},
    {0x01AF, "U"},
    {0x01B0, "u"},
    {0x01C4, "DZ"},
    {0x01C5, "Dz"},
    {0x01C6, "dz"},
    {0x01C7, "LJ"},
    {0x01C8, "Lj"},
    {0x01C9, "lj"},
    {0x01CA, "NJ"},
    {0x01CB, "Nj"},
    {0x01CC, "nj"},
    {0x01CD, "A"},
    {0x01CE, "a"},
    {0x01CF, "I"},
    {0x01D0, "i"},
    {0x01D1, "O"},
    {0x01D2, "o"},
    {0x01D3, "U"},
    {0x01D4, "u"},
    {0x01D5, "U"},
    {0x01D6, "u"},
    {0x01D7, "U"},
    {0x01D8, "u"},
    {0x01D9, "U"},
    {0x01DA, "u"},
    {0x01DB, "U"},
    {0x01DC, "u"},
    {0x01DE, "A"},
    {0x01DF, "a"},
    {0x01E0, "A"},
    {0x01E1, "a"},
    {0x01E6, "G"},
    {0x01E7, "g"},
    {0x01E8, "K"},
    {0x01E9, "k"},
    {0x01EA, "O"},
    {0x01EB, "o"},
    {0x01EC, "O"},
    {0x01ED, "o"},
    {0x01F0, "j"},
    {0x01F1, "DZ"},
    {0x01F2, "Dz"},
    {0x01F3, "dz"},
    {0x01F4, "G"},
    {0x01F5, "g"},
    {0x01F8, "N"},
    {0x01F9, "n"},
    {0x01FA, "A"},
    {0x01FB, "a"},
    {0x0200, "A"},
    {0x0201, "a"},
    {0x0202, "A"},
    {0x0203, "a"},
    {0x0204, "E"},
    {0x0205, "e"},
    {0x0206, "E"},
    {0x0207, "e"},
    {0x0208, "I"},
    {0x0209, "i"},
    {0x020A, "I"},
    {0x020B, "i"},
    {0x020C, "O"},
    {0x020D, "o"},
    {0x020E, "O"},
    {0x020F, "o"},
    {0x0210, "R"},
    {0x0211, "r"},
    {0x0212, "R"},
    {0x0213, "r"},
    {0x0214, "U"},
    {0x0215, "u"},
    {0x0216, "U"},
    {0x0217, "u"},
    {0x0218, "S"},
    {0x0219, "s"},
    {0x021A, "T"},
    {0x021B, "t"},
    {0x021E, "H"},
    {0x021F, "h"},
    {0x0226, "A"},
    {0x0227, "a"},
    {0x0228, "E"},
    {0x0229, "e"},
    {0x022A, "O"},
    {0x022B, "o"},
    {0x022C, "O"},
    {0x022D, "o"},
    {0x022E, "O"},
    {0x022F, "o"},
    {0x0230, "O"},
    {0x0231, "o"},
    {0x0232, "Y"},
    {0x0233, "y"},
    {0x02C6, "^"},
    {0x02DC, "~"},
    {0x1E00, "A"},
    {0x1E01, "a"},
    {0x1E02, "B"},
    {0x1E03, "b"},
    {0x1E04, "B"},
    {0x1E05, "b"},
    {0x1E06, "B"},
    {0x1E07, "b"},
    {0x1E08, "C"},
    {0x1E09, "c"},
    {0x1E0A, "D"},
    {0x1E0B, "d"},
    {0x1E0C, "D"},
    {0x1E0D, "d"},
    {0x1E0E, "D"},
    {0x1E0F, "d"},
    {0x1E10, "D"},
    {0x1E11, "d"},
    {0x1E12, "D"},
    {0x1E13, "d"},
    {0x1E14, "E"},
    {0x1E15, "e"},
    {0x1E16, "E"},
    {0x1E17, "e"},
    {0x1E18, "E"},
    {0x1E19, "e"},
    {0x1E1A, "E"},
    {0x1E1B, "e"},
    {0x1E1C, "E"},
    {0x1E1D, "e"},
    {0x1E1E, "F"},
    {0x1E1F, "f"},
    {0x1E20, "G"},
    {0x1E21, "g"},
    {0x1E22, "H"},
    {0x1E23, "h"},
    {0x1E24, "H"},
    {0x1E25, "h"},
    {0x1E26, "H"},
    {0x1E27, "h"},
    {0x1E28, "H"},
    {0x1E29, "h"},
    {0x1E2A, "H"},
    {0x1E2B, "h"},
    {0x1E2C, "I"},
    {0x1E2D, "i"},
    {0x1E2E, "I"},
    {0x1E2F, "i"},
    {0x1E30, "K"},
    {0x1E31, "k"},
    {0x1E32, "K"},
    {0x1E33, "k"},
    {0x1E34, "K"},
    {0x1E35, "k"},
    {0x1E36, "L"},
    {0x1E37, "l"},
    {0x1E38, "L"},
    {0x1E39, "l"},
    {0x1E3A, "L"},
    {0x1E3B, "l"},
    {0x1E3C, "L"},
    {0x1E3D, "l"},
    {0x1E3E, "M"},
    {0x1E3F, "m"},
    {0x1E40, "M"},
    {0x1E41, "m"},
    {0x1E42, "M"},
    {0x1E43, "m"},
    {0x1E44, "N"},
    {0x1E45, "n"},
    {0x1E46, "N"},
    {0x1E47, "n"},
    {0x1E48, "N"},
    {0x1E49, "n"},
    {0x1E4A, "N"},
    {0x1E4B, "n"},
    {0x1E4C, "O"},
    {0x1E4D, "o"},
    {0x1E4E, "O"},
    {0x1E4F, "o"},
    {0x1E50, "O"},
    {0x1E51, "o"},
    {0x1E52, "O"},
    {0x1E53, "o"},
    {0x1E54, "P"},
    {0x1E55, "p"},
    {0x1E56, "P"},
    {0x1E57, "p"},
    {0x1E58, "R"},
    {0x1E59, "r"},
    {0x1E5A, "R"},
    {0x1E5B, "r"},
    {0x1E5C, "R"},
    {0x1E5D, "r"},
    {0x1E5E, "R"},
    {0x1E5F, "r"},
    {0x1E60, "S"},
    {0x1E61, "s"},
    {0x1E62, "S"},
    {0x1E63, "s"},
    {0x1E64, "S"},
    {0x1E65, "s"},
    {0x1E66, "S"},
    {0x1E67, "s"},
    {0x1E68, "S"},
    {0x1E69, "s"},
    {0x1E6A, "T"},
    {0x1E6B, "t"},
    {0x1E6C, "T"},
    {0x1E6D, "t"},
    {0x1E6E, "T"},
    {0x1E6F, "t"},
    {0x1E70, "T"},
    {0x1E71, "t"},
    {0x1E72, "U"},
    {0x1E73, "u"},
    {0x1E74, "U"},
    {0x1E75, "u"},
    {0x1E76, "U"},
    {0x1E77, "u"},
    {0x1E78, "U"},
    {0x1E79, "u"},
    {0x1E7A, "U"},
    {0x1E7B, "u"},
    {0x1E7C, "V"},
    {0x1E7D, "v"},
    {0x1E7E, "V"},
    {0x1E7F, "v"},
    {0x1E80, "W"},
    {0x1E81, "w"},
    {0x1E82, "W"},
    {0x1E83, "w"},
    {0x1E84, "W"},
    {0x1E85, "w"},
    {0x1E86, "W"},
    {0x1E87, "w"},
    {0x1E88, "W"},
    {0x1E89, "w"},
    {0x1E8A, "X"},
    {0x1E8B, "x"},
    {0x1E8C, "X"},
    {0x1E8D, "x"},
    {0x1E8E, "Y"},
    {0x1E8F, "y"},
    {0x1E90, "Z"},
    {0x1E91, "z"},
    {0x1E92, "Z"},
    {0x1E93, "z"},
    {0x1E94, "Z"},
    {0x1E95, "z"},
    {0x1E96, "h"},
    {0x1E97, "t"},
    {0x1E98, "w"},
    {0x1E99, "y"},
    {0x1E9B, "s"},
    {0x1EA0, "A"},
    {0x1EA1, "a"},
    {0x1EA2, "A"},
    {0x1EA3, "a"},
    {0x1EA4, "A"},
    {0x1EA5, "a"},
    {0x1EA6, "A"},
    {0x1EA7, "a"},
    {0x1EA8, "A"},
    {0x1EA9, "a"},
    {0x1EAA, "A"},
    {0x1EAB, "a"},
    {0x1EAC, "A"},
    {0x1EAD, "a"},
    {0x1EAE, "A"},
    {0x1EAF, "a"},
    {0x1EB0, "A"},
    {0x1EB1, "a"},
    {0x1EB2, "A"},
    {0x1EB3, "a"},
    {0x1EB4, "A"},
    {0x1EB5, "a"},
    {0x1EB6, "A"},
    {0x1EB7, "a"},
    {0x1EB8, "E"},
    {0x1EB9, "e"},
    {0x1EBA, "E"},
    {0x1EBB, "e"},
    {0x1EBC, "E"},
    {0x1EBD, "e"},
    {0x1EBE, "E"},
    {0x1EBF, "e"},
    {0x1EC0, "E"},
    {0x1EC1, "e"},
    {0x1EC2, "E"},
    {0x1EC3, "e"},
    {0x1EC4, "E"},
    {0x1EC5, "e"},
    {0x1EC6, "E"},
    {0x1EC7, "e"},
    {0x1EC8, "I"},
    {0x1EC9, "i"},
    {0x1ECA, "I"},
    {0x1ECB, "i"},
    {0x1ECC, "O"},
    {0x1ECD, "o"},
    {0x1ECE, "O"},
    {0x1ECF, "o"},
    {0x1ED0, "O"},
    {0x1ED1, "o"},
    {0x1ED2, "O"},
    {0x1ED3, "o"},
    {0x1ED4, "O"},
    {0x1ED5, "o"},
    {0x1ED6, "O"},
    {0x1ED7, "o"},
    {0x1ED8, "O"},
    {0x1ED9, "o"},
    {0x1EDA, "O"},
    {0x1EDB, "o"},
    {0x1EDC, "O"},
    {0x1EDD, "o"},
    {0x1EDE, "O"},
    {0x1EDF, "o"},
    {0x1EE0, "O"},
    {0x1EE1, "o"},
    {0x1EE2, "O"},
    {0x1EE3, "o"},
    {0x1EE4, "U"},
    {0x1EE5, "u"},
    {0x1EE6, "U"},
    {0x1EE7, "u"},
    {0x1EE8, "U"},
    {0x1EE9, "u"},
    {0x1EEA, "U"},
    {0x1EEB, "u"},
    {0x1EEC, "U"},
    {0x1EED, "u"},
    {0x1EEE, "U"},
    {0x1EEF, "u"},
    {0x1EF0, "U"},
    {0x1EF1, "u"},
    {0x1EF2, "Y"},
    {0x1EF3, "y"},
    {0x1EF4, "Y"},
    {0x1EF5, "y"},
    {0x1EF6, "Y"},
    {0x1EF7, "y"},
    {0x1EF8, "Y"},
    {0x1EF9, "y"},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2007, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2015, "-"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2020, "+"},
    {0x2021, "+"},
    {0x2022, "*"},
    {0x2026, "..."},
    {0x202F, " "},
    {0x2030, "o/oo"},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x205F, " "},
    {0x2060, ""},
    {0x20AC, "EUR"},
    {0x2122, "(TM)"},
    {0x2190, "<-"},
    {0x2192, "->"},
    {0x2212, "-"},
    {0x2248, "~"},
    {0x2260, "!="},
    {0x2264, "<="},
    {0x2265, ">="},
    {0x3000, " "},
    {0xFE0F, ""},
    {0xFEFF, ""},
};

// Decodes one UTF-8 sequence at `i` (shortest form only, no surrogates);
// false on a fault.
bool nextCodePoint(const std::string& s, std::size_t* i, char32_t* cp) {
  // Bytes are read as unsigned, so that 0xE2 counts as 226 in the range tests even where char is
  // signed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller must pass an index below s.size(). On a fault neither *i nor *cp is changed, so the
  // caller decides how to go on: textFault gives up, storableText skips one byte, and
  // ansiTextFault keeps the value it preset.
  const unsigned char c = byte(*i);
  int length;
  char32_t value;
  if (c < 0x80) {
    *cp = c;
    ++*i;
    return true;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // The range starts at 0xC2 because 0xC0 and 0xC1 could only spell values below 0x80 in two
    // bytes. The smallest result is 2 << 6 = 0x80, so this length needs no shortest-form test
    // further down.
    length = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    // Leads above 0xF4 would start beyond U+10FFFF. 0xF4 itself can still run past it, which the
    // range test after the loop catches.
    length = 4;
    value = c & 0x07;
  } else {
    // Reached by a continuation byte without a lead (0x80 to 0xBF) and by bytes that cannot start
    // a sequence.
    return false;
  }
  // Must come before the loop, which reads length - 1 further bytes: a text that ends after E2 82
  // needs three bytes, has two, and is a fault.
  if (*i + length > s.size()) return false;
  for (int k = 1; k < length; ++k) {
    // Each following byte must have the form 10xxxxxx; its low six bits are appended to the value.
    // For "€" (E2 82 AC) the value goes from 0x2 to 0x82 and then to 0x20AC.
    if ((byte(*i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(*i + k) & 0x3F);
  }
  // Rejects what the lead byte alone cannot rule out: longer spellings of small values (E0 80 80
  // gives 0), values past U+10FFFF (F4 90 80 80 gives 0x110000) and the surrogates, which are no
  // characters of their own.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *cp = value;
  *i += length;
  return true;
}

// The usual notation with at least four hex digits: a tab gives "U+0009", and a longer value keeps
// all its digits, as in "U+1F600".
std::string codePointName(char32_t cp) {
  char buffer[16];
  // Even eight hex digits take only 11 bytes with the prefix and the terminating zero, so the
  // buffer cannot cut the name short.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Takes a code point, not a Windows-1252 byte: 0x80 to 0x9F are controls in Unicode, but in
// Windows-1252 the byte 0x80 is "€". ansiTextFault therefore converts before it asks. 0x7F
// (delete) counts as a control too.
bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Names the character by its number only, since a control character has no visible form to quote.
std::string controlFault(char32_t cp) {
  return "Steuerzeichen " + codePointName(cp) + " im Text nicht erlaubt.";
}

// Shared by both checks, so they word the refusal alike. The character must come in as UTF-8
// because the message around it is UTF-8; the escaped bytes are the German quotation marks „ and
// “.
std::string setFault(const std::string& utf8Character, char32_t cp, CharacterSet set) {
  return "Das Zeichen \xE2\x80\x9E" + utf8Character + "\xE2\x80\x9C (" + codePointName(cp) +
         ") kann im Zeichensatz " + (set == CharacterSet::ansi ? "ANSI" : "ASCII") +
         " nicht gespeichert werden.";
}

// Whether a Windows-1252 character survives the way into the file.
bool storable(unsigned char ansi, CharacterSet set) {
  // A real question mark has to be let through first, because ansiToOem gives "?" for it as well
  // and the last test would take that for a failed conversion.
  if (ansi == '?') return true;
  const std::string one(1, static_cast<char>(ansi));
  // The literal is U+FFFD, the replacement character, in UTF-8.
  if (ansiToUtf8(one) == "\xEF\xBF\xBD") return false;  // a hole of the code page
  // Under ansi any byte that is not a hole will do. Under ascii the character must also have a
  // place in the OEM code page, and "?" is the sign that it has none.
  return set == CharacterSet::ansi || ansiToOem(one) != "?";
}

// The Windows-1252 byte of one UTF-8 character that `set` holds, or 0.
char storableByte(const std::string& character, CharacterSet set) {
  // Expects exactly one character, and one beyond ASCII: both callers deal with values below 0x80
  // beforehand. So a "?" here can only mean a failed conversion, and the result 0 cannot be
  // confused with a stored zero byte.
  const std::string ansi = utf8ToAnsi(character);
  if (ansi.size() != 1 || ansi == "?") return 0;
  return storable(static_cast<unsigned char>(ansi[0]), set) ? ansi[0] : 0;
}

}  // namespace

// Walks the text one code point at a time and returns at the first fault, so the message names
// only the first offending character. For "a€" under ascii the "a" passes, the three bytes from
// index 1 are cut out as "€", and the message quotes it with U+20AC.
std::string textFault(const std::string& utf8Text, CharacterSet set, bool allowTab) {
  std::size_t i = 0;
  while (i < utf8Text.size()) {
    // nextCodePoint moves i past the character, so the start is kept for cutting out its bytes.
    const std::size_t start = i;
    char32_t cp = 0;
    if (!nextCodePoint(utf8Text, &i, &cp)) return "Der Text ist kein g\xC3\xBCltiges UTF-8.";
    // Must stand before the ASCII shortcut, which would otherwise let the controls below 0x20 and
    // 0x7F through.
    if (isControl(cp) && !(allowTab && cp == '\t')) return controlFault(cp);
    // ASCII has the same bytes in both code pages, so only the rest needs a conversion to find
    // out.
    if (cp < 0x80) continue;
    const std::string character = utf8Text.substr(start, i - start);
    if (storableByte(character, set) == 0) return setFault(character, cp, set);
  }
  return "";
}

// Works byte by byte, since each Windows-1252 character is one byte, and converts each to its code
// point so that the control rule and the messages match those of textFault.
std::string ansiTextFault(const std::string& ansiText, CharacterSet set, bool allowTab) {
  for (char c : ansiText) {
    const auto ansi = static_cast<unsigned char>(c);
    const std::string character = ansiToUtf8(std::string(1, c));
    std::size_t i = 0;
    // Preset with the byte itself, which remains in place if the converted character cannot be
    // decoded; the result of nextCodePoint is therefore not tested.
    char32_t cp = ansi;
    nextCodePoint(character, &i, &cp);
    if (isControl(cp) && !(allowTab && cp == '\t')) return controlFault(cp);
    // The byte is already Windows-1252, so it goes straight to storable without the conversion
    // that storableByte makes.
    if (ansi >= 0x80 && !storable(ansi, set)) return setFault(character, cp, set);
  }
  return "";
}

// The returned text belongs to the static table: it stays valid for the whole run and must not be
// freed.
const char* standInFor(char32_t codePoint) {
  // A binary search, which relies on the order of kStandIns: an entry added out of place could be
  // missed, and could hide others.
  const auto found = std::lower_bound(
      std::begin(kStandIns), std::end(kStandIns), codePoint,
      [](const StandIn& entry, char32_t cp) { return entry.codePoint < cp; });
  // lower_bound gives the first entry not below the code point, which need not be the one wanted:
  // 0x0140 lands on 0x0141 and yields nullptr. The end must be ruled out before the entry is read.
  return found != std::end(kStandIns) && found->codePoint == codePoint ? found->text : nullptr;
}

std::string storableText(const std::string& utf8Text, CharacterSet set, bool* adapted) {
  std::string out;
  out.reserve(utf8Text.size());
  bool changed = false;
  std::size_t i = 0;
  while (i < utf8Text.size()) {
    const std::size_t start = i;
    char32_t cp = 0;
    if (!nextCodePoint(utf8Text, &i, &cp)) {
      changed = true;
      // The failed decoder left i in place, so this step is what keeps the loop from running
      // forever. Skipping one byte at a time saves what follows: in E2 82 41 the first two bytes
      // are dropped in turn and the "A" is kept.
      ++i;
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // Asked before the table, because the table also lists characters the set may hold: "ä" keeps
    // its own byte under ansi, although its entry says "a".
    const char byte = storableByte(utf8Text.substr(start, i - start), set);
    if (byte != 0) {
      out += byte;
      continue;
    }
    changed = true;
    if (const char* standIn = standInFor(cp)) out += standIn;
  }
  // Written on every call that passes a pointer, also with false, so the caller need not preset
  // it.
  if (adapted) *adapted = changed;
  return out;
}
