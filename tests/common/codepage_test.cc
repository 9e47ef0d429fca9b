/*
 * Checks the conversions between the OEM, ANSI and UTF-8 forms of text, and what becomes of input
 * that has no ANSI form.
 */
#include <gtest/gtest.h>

#include "common/codepage.h"

TEST(Codepage, UmlautsBetweenOemAnsiAndUtf8) {
  // "Müller" in code page 850, Windows-1252 and UTF-8.
  const std::string oem = "M\x81ller";
  const std::string ansi = "M\xFCller";
  EXPECT_EQ(oemToAnsi(oem), ansi);
  EXPECT_EQ(ansiToOem(ansi), oem);
  EXPECT_EQ(ansiToUtf8(ansi), "Müller");
  EXPECT_EQ(utf8ToAnsi("Müller"), ansi);
  // The euro sign is 0x80 in Windows-1252; code page 850 has none, so the next check omits it.
  EXPECT_EQ(utf8ToAnsi("ÄÖÜäöüß€"), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80");
  EXPECT_EQ(ansiToOem("\xC4\xD6\xDC\xE4\xF6\xFC\xDF"), "\x8E\x99\x9A\x84\x94\x81\xE1");
}

TEST(Codepage, BrokenUtf8BecomesQuestionMarks) {
  // A lead byte without its continuation gives one mark.
  EXPECT_EQ(utf8ToAnsi("a\xC3"), "a?");
  EXPECT_EQ(utf8ToAnsi("\xFF\xFEx"), "??x");
  // Three valid bytes, but one character, hence one mark.
  EXPECT_EQ(utf8ToAnsi("日"), "?");
}
