/*
 * Checks texts before they are stored and words the message for the first character that cannot be
 * kept. UTF-8 input is decoded one code point at a time, tested for control characters, then
 * converted to Windows-1252 and, for the other character set, on to the OEM code page. Text
 * already in Windows-1252 takes the same tests byte by byte. An empty message means the text
 * passed, and readTextArgument converts only after that.
 */
#include "cli/text_argument.h"

#include <cstdio>

#include "cli/command.h"
#include "common/codepage.h"
#include "settings/settings_file.h"

namespace {

// Decodes one UTF-8 sequence at `i` (shortest form only, no surrogates);
// false on a fault.
bool nextCodePoint(const std::string& s, std::size_t* i, char32_t* cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(*i);
  int length;
  char32_t value;
  // C0, C1 and bytes above F4 cannot start a valid sequence, nor can a continuation byte; they all
  // end in the last branch.
  if (c < 0x80) {
    *cp = c;
    ++*i;
    return true;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    value = c & 0x07;
  } else {
    return false;
  }
  if (*i + length > s.size()) return false;
  // Each further byte adds six bits: E2 82 AC starts with 2, becomes 130 and then 8364, which is
  // U+20AC.
  for (int k = 1; k < length; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(*i + k) & 0x3F);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *cp = value;
  *i += length;
  return true;
}

std::string codePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string controlFault(char32_t cp) {
  return "Steuerzeichen " + codePointName(cp) + " im Text nicht erlaubt.";
}

std::string setFault(const std::string& utf8Character, char32_t cp, CharacterSet set) {
  return "Das Zeichen \xE2\x80\x9E" + utf8Character + "\xE2\x80\x9C (" + codePointName(cp) +
         ") kann im Zeichensatz " + characterSetText(set) + " nicht gespeichert werden.";
}

// Whether a Windows-1252 character survives the way into the file.
bool storable(unsigned char ansi, CharacterSet set) {
  if (ansi == '?') return true;
  const std::string one(1, static_cast<char>(ansi));
  if (ansiToUtf8(one) == "\xEF\xBF\xBD") return false;  // a hole of the code page
  return set == CharacterSet::ansi || ansiToOem(one) != "?";
}

}  // namespace

std::string textFault(const std::string& utf8Text, CharacterSet set, bool allowTab) {
  std::size_t i = 0;
  while (i < utf8Text.size()) {
    const std::size_t start = i;
    char32_t cp = 0;
    if (!nextCodePoint(utf8Text, &i, &cp)) return "Der Text ist kein g\xC3\xBCltiges UTF-8.";
    if (isControl(cp) && !(allowTab && cp == '\t')) return controlFault(cp);
    // ASCII needs no conversion. A real "?" leaves here too, so a "?" after the conversion below
    // can only mean a failed one.
    if (cp < 0x80) continue;
    const std::string character = utf8Text.substr(start, i - start);
    const std::string ansi = utf8ToAnsi(character);
    if (ansi.size() != 1 || ansi == "?" ||
        !storable(static_cast<unsigned char>(ansi[0]), set)) {
      return setFault(character, cp, set);
    }
  }
  return "";
}

std::string ansiTextFault(const std::string& ansiText, CharacterSet set, bool allowTab) {
  for (char c : ansiText) {
    const auto ansi = static_cast<unsigned char>(c);
    const std::string character = ansiToUtf8(std::string(1, c));
    std::size_t i = 0;
    // The byte itself stands in if decoding fails. A hole of the code page decodes to U+FFFD,
    // which is no control character and is caught by storable().
    char32_t cp = ansi;
    nextCodePoint(character, &i, &cp);
    if (isControl(cp) && !(allowTab && cp == '\t')) return controlFault(cp);
    if (ansi >= 0x80 && !storable(ansi, set)) return setFault(character, cp, set);
  }
  return "";
}

bool readTextArgument(const std::string& utf8Text, std::string* ansiText) {
  // A tab is refused here, since `allowTab` is left at false. On a fault `*ansiText` is not
  // changed.
  const std::string fault = textFault(utf8Text, storedCharacterSet());
  if (!fault.empty()) {
    printError(fault);
    return false;
  }
  *ansiText = utf8ToAnsi(utf8Text);
  return true;
}
