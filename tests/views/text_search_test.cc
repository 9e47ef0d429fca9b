// The search pattern language and the match of appointment texts.
#include "views/text_search.h"

#include <gtest/gtest.h>

#include <ostream>

#include "store/appointment_list.h"
#include "store/store_fixture.h"

namespace {

struct MatchCase {
  const char* pattern;
  bool ignoreCase;
  const char* text;
  bool matches;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " in " << c.text; }

class PatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, MatchesAsExpected) {
  const MatchCase& c = GetParam();
  const SearchPattern pattern = compilePattern(c.pattern, c.ignoreCase);
  EXPECT_EQ(matchesText(c.text, pattern, c.ignoreCase), c.matches)
      << "pattern \"" << c.pattern << "\" against \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    TextSearch, PatternMatch,
    testing::Values(
        // Case is folded for a-z and the umlauts when ignored, and only then.
        MatchCase{"Meier", true, "Herr MEIER kommt", true},
        MatchCase{"Meier", true, "meierhof", true},
        MatchCase{"Meier", false, "MEIER", false},
        MatchCase{"Meier", false, "meier", false},
        MatchCase{"Meier", false, "Meier", true},
        MatchCase{"\xfc" "bergabe", true, "\xdc" "bergabe B\xfcroger\xe4te", true},
        MatchCase{"M\xdcLLER", true, "Herr M\xfcller", true},
        MatchCase{"b\xfcroger\xe4te", true, "\xdc" "bergabe B\xdcROGER\xc4TE am Montag", true},
        MatchCase{"\xf6l", true, "Heiz\xd6L", true},
        MatchCase{"\xfc" "ber", false, "\xdc" "ber", false},
        MatchCase{"\xe9t\xe9", true, "\xc9T\xc9", false},  // other accented letters stay
        MatchCase{"stra\xdf" "e", true, "STRASSE", false},
        // One-character wildcard.
        MatchCase{"M^ier", false, "Meier", true},
        MatchCase{"M^ier", false, "Maier", true},
        MatchCase{"M^ier", false, "Mier", false},
        // Any-sequence wildcard, also inside the text.
        MatchCase{"Mei#er", false, "Meier", true},
        MatchCase{"Mei#er", false, "Meister", true},
        MatchCase{"Mei#er", false, "Mei und er", true},
        MatchCase{"Mei#er", false, "Meis", false},
        // Escapes: "##" and "#^" are literal characters.
        MatchCase{"##1", false, "Zimmer #1", true},
        MatchCase{"##1", false, "Zimmer 1", false},
        MatchCase{"#^x", false, "a^x", true},
        MatchCase{"#^x", false, "abx", false},
        // Leading wildcards are dropped; wildcards alone match everything.
        MatchCase{"#Termin", false, "Ein Termin", true},
        MatchCase{"#Termin", false, "Ein Treffen", false},
        MatchCase{"^", false, "", true},
        MatchCase{"#", false, "", true},
        MatchCase{"^#", false, "irgendwas", true},
        MatchCase{"#^#", false, "irgendwas", false},  // "#^" is a literal "^"
        // A failed attempt starts again behind what it consumed.
        MatchCase{"A^C", false, "ABXAYC", true},
        MatchCase{"A^C", false, "ABXC", false},
        // A trailing wildcard at the end of the text consumes nothing.
        MatchCase{"Ende^", false, "Ende", true},
        MatchCase{"E^^", false, "E", true},
        MatchCase{"E^x", false, "E", false}));

TEST(TextSearch, CompileTranslatesWildcardsAndEscapes) {
  EXPECT_EQ(compilePattern("a#b^c", false).bytes, std::string("a\0b\1c", 5));
  EXPECT_EQ(compilePattern("##", false).bytes, "#");
  EXPECT_EQ(compilePattern("#^", false).bytes, "^");
  EXPECT_EQ(compilePattern("x#", false).bytes, std::string("x\0", 2));
  EXPECT_EQ(compilePattern("abc\xe4\xe9", true).bytes, "ABC\xc4\xe9");  // \xe9 has no fold
}

TEST(TextSearch, OverlongInputIsCut) {
  const std::string typed(400, 'a');
  EXPECT_EQ(compilePattern(typed, false).bytes.size(), kMaxPatternLength);
  // The text is cut too, so a piece behind the 255th character is not seen.
  std::string text(300, 'x');
  text += "Ziel";
  EXPECT_FALSE(matchesText(text, compilePattern("Ziel", false), false));
}

class TextSearchScan : public StoreFixture {};

TEST_F(TextSearchScan, ListsMatchingAppointmentsAndRecordsThePattern) {
  add(makeAppointment(kMonday, -1, 5, 1, "Herr MEIER kommt"));
  const std::int32_t gone = add(makeAppointment(kMonday, -1, 5, 1, "Meierhof"));
  add(makeAppointment(kMonday + 1, -1, 5, 1, "Zahnarzt"));
  add(makeAppointment(kMonday + 2, -1, 5, 1, "meier anrufen"));
  Appointment deleted;
  deleted.recordNumber = gone;
  ASSERT_TRUE(store_->readAppointment(&deleted));
  deleted.deleteMark = 1;
  ASSERT_TRUE(store_->storeAppointment(deleted));

  const SearchPattern pattern = compilePattern("Mei#r", true);
  AppointmentList list;
  ASSERT_TRUE(listByText(*store_, list, pattern, true));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(0).record.textString(), "Herr MEIER kommt");
  EXPECT_EQ(list.at(1).record.textString(), "meier anrufen");
  EXPECT_EQ(list.textFilter, pattern.bytes);
  EXPECT_TRUE(list.ignoreCase);

  AppointmentList exact;
  ASSERT_TRUE(listByText(*store_, exact, compilePattern("Mei#r", false), false));
  EXPECT_EQ(exact.count(), 0);
}

TEST_F(TextSearchScan, HitsStoredAgainstTheListOrderComeOutInListOrder) {
  // Stored latest first, so every hit belongs in front of the one before.
  for (int day = 3; day >= 0; --day) add(makeAppointment(kMonday + day, -1, 5, 1, "Revision"));
  add(makeAppointment(kMonday + 1, -1, 5, 1, "Zahnarzt"));
  AppointmentList list;
  ASSERT_TRUE(list.insert(makeAppointment(kMonday + 2, -1, 5, 1, "schon da")));
  ASSERT_TRUE(listByText(*store_, list, compilePattern("revision", true), true));
  ASSERT_EQ(list.count(), 5);
  for (int i = 1; i < list.count(); ++i) {
    EXPECT_FALSE(appointmentListBefore(list.at(i), list.at(i - 1))) << "at " << i;
  }
}

}  // namespace
