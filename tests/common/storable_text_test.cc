#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/storable_text.h"

namespace {

struct Case {
  const char* utf8;
  CharacterSet set;
  const char* expectedUtf8;  // what the store holds, read back as UTF-8
  bool adapted;
};

class StorableText : public ::testing::TestWithParam<Case> {};

TEST_P(StorableText, StandInsInsteadOfQuestionMarks) {
  const Case& c = GetParam();
  // Starts as the opposite of the expected value, so the check fails if storableText leaves the
  // flag untouched.
  bool adapted = !c.adapted;
  const std::string ansi = storableText(c.utf8, c.set, &adapted);
  EXPECT_EQ(ansiToUtf8(ansi), c.expectedUtf8);
  EXPECT_EQ(adapted, c.adapted);
  EXPECT_EQ(ansiTextFault(ansi, c.set), "") << "the result must be storable as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StorableText,
    ::testing::Values(
        Case{"Kaffeekasse 20 € prüfen", CharacterSet::ascii, "Kaffeekasse 20 EUR prüfen", true},
        Case{"Kaffeekasse 20 € prüfen", CharacterSet::ansi, "Kaffeekasse 20 € prüfen", false},
        Case{"„Müller“ – Rechnung…", CharacterSet::ascii, "\"Müller\" - Rechnung...", true},
        Case{"Łódź 🎉 Treffen", CharacterSet::ansi, "Lódz  Treffen", true},
        Case{"Grüße, 5 °C", CharacterSet::ascii, "Grüße, 5 °C", false},
        Case{"a\xC3 b", CharacterSet::ascii, "a b", true},
        Case{"日本", CharacterSet::ansi, "", true}));

TEST(StorableTextFault, NamesTheCharacterAndTheSet) {
  EXPECT_EQ(textFault("Rechnung 100 €", CharacterSet::ascii),
            "Das Zeichen „€“ (U+20AC) kann im Zeichensatz ASCII nicht gespeichert werden.");
  EXPECT_EQ(textFault("Rechnung 100 €", CharacterSet::ansi), "");
  EXPECT_EQ(textFault("a\nb", CharacterSet::ansi), "Steuerzeichen U+000A im Text nicht erlaubt.");
  // The tab passes with the third argument set.
  EXPECT_EQ(textFault("a\tb", CharacterSet::ansi, true), "");
}

}  // namespace
