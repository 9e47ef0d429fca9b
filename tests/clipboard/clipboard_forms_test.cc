// Building and reading back the three clipboard forms.
#include <gtest/gtest.h>

#include <ostream>

#include "clipboard/duration_rounding.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/text_form.h"
#include "support/views_fixtures.h"

namespace {

// The bytes are copied as unsigned char so that a mark byte compares equal to 0xFF even where
// plain char is signed. The caller keeps from + n within block.size().
std::vector<unsigned char> bytesOf(const std::string& block, std::size_t from, std::size_t n) {
  return std::vector<unsigned char>(block.begin() + from, block.begin() + from + n);
}

// Gives an appointment of 60 minutes on 1 April 1995; the start is in minutes after midnight, so
// 870 is 14:30, and -1 means no time. The day number is checked here because the key bytes
// expected further down are worked out from it.
Appointment onDay2449809(int startTime) {
  Appointment a = sampleAppointment(1, 4, 1995, startTime, 60, 0, 3, "Kundenbesuch");
  EXPECT_EQ(a.record.date, 2449809);
  return a;
}

// A block is a run of fixed-size entries plus one closing byte: 136 + 1 for the records, 296 + 1
// for RASKTK2. The size is asserted before any byte is looked at, since bytesOf would run past a
// shorter block.
TEST(ClipboardForms, OneAppointmentGivesBlocksOf137And297Bytes) {
  std::vector<Appointment> one{onDay2449809(870)};
  std::string records = buildLumoraskBlock(one);
  ASSERT_EQ(records.size(), 137u);
  EXPECT_EQ(bytesOf(records, 0, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
  std::string blocks = buildRasktk2Block(one);
  ASSERT_EQ(blocks.size(), 297u);
  EXPECT_EQ(bytesOf(blocks, 0, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// The second entry starts at offset 136 or 296, which makes the sizes 2 * 136 + 1 = 273 and 2 *
// 296 + 1 = 593. The first four bytes of an entry are zero while another follows and FF FF FF FF
// in the last one.
TEST(ClipboardForms, OnlyTheLastEntryCarriesTheEndMark) {
  std::vector<Appointment> two{onDay2449809(870), onDay2449809(-1)};
  std::string records = buildLumoraskBlock(two);
  ASSERT_EQ(records.size(), 273u);
  EXPECT_EQ(bytesOf(records, 0, 4), (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(bytesOf(records, 136, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
  std::string blocks = buildRasktk2Block(two);
  ASSERT_EQ(blocks.size(), 593u);
  EXPECT_EQ(bytesOf(blocks, 0, 4), (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(bytesOf(blocks, 296, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// The key begins at offset 4 with 06 00, followed by the day number big-endian and then hour and
// minute. 2449809 is 0x256191, and 870 minutes are 14 * 60 + 30, hence 0E 1E. Without a start time
// both time bytes are FF.
TEST(ClipboardForms, Rasktk2KeyBytesWithAndWithoutStartTime) {
  std::string timed = buildRasktk2Block({onDay2449809(870)});
  EXPECT_EQ(bytesOf(timed, 4, 7),
            (std::vector<unsigned char>{0x06, 0x00, 0x25, 0x61, 0x91, 0x0E, 0x1E}));
  std::string untimed = buildRasktk2Block({onDay2449809(-1)});
  EXPECT_EQ(bytesOf(untimed, 4, 7),
            (std::vector<unsigned char>{0x06, 0x00, 0x25, 0x61, 0x91, 0xFF, 0xFF}));
  // Duration little-endian at 36, text length at 40, the text behind it.
  EXPECT_EQ(bytesOf(timed, 36, 2), (std::vector<unsigned char>{60, 0}));
  // The 12 characters fill offsets 41 to 52, so 53 is the first byte behind the text and has to be
  // zero.
  EXPECT_EQ(static_cast<unsigned char>(timed[40]), 12);
  EXPECT_EQ(timed.substr(41, 12), "Kundenbesuch");
  EXPECT_EQ(timed[53], '\0');
}

// The rule is compared as a whole, so its kind, count and parameter must all survive. The same
// entry object serves both reads: the second has to replace the start time 870 with -1, not leave
// the old value standing.
TEST(ClipboardForms, Rasktk2ReadsBackWhatItWrote) {
  Appointment a = onDay2449809(870);
  a.record.recurrence.kind = 1;
  a.record.recurrence.count = -1;
  a.record.recurrence.setParam(1, 3);
  std::string block = buildRasktk2Block({a, onDay2449809(-1)});
  Rasktk2Reader reader(block);
  Rasktk2Entry entry;
  ASSERT_TRUE(reader.next(&entry));
  EXPECT_FALSE(entry.last);
  EXPECT_EQ(entry.date, 2449809);
  EXPECT_EQ(entry.startTime, 870);
  EXPECT_EQ(entry.duration, 60);
  EXPECT_EQ(entry.rule, a.record.recurrence);
  EXPECT_EQ(entry.text, "Kundenbesuch");
  ASSERT_TRUE(reader.next(&entry));
  EXPECT_TRUE(entry.last);
  EXPECT_EQ(entry.startTime, -1);
  EXPECT_FALSE(reader.next(&entry));
}

TEST(ClipboardForms, ReadersStopAtTheEndOfTheBlockWhateverItsMarksSay) {
  std::vector<Appointment> two{onDay2449809(870), onDay2449809(-1)};
  // Cut inside the second entry: only the first is read, and neither reader
  // looks beyond the block although no end mark was seen.
  std::string records = buildLumoraskBlock(two).substr(0, 200);
  // 200 bytes hold one record of 136 and 64 bytes of the next, too few for a second read.
  LumoraskReader recordReader(records);
  AppointmentRecord record;
  // Starts as true so that the check for false below proves that next() wrote the flag.
  bool last = true;
  ASSERT_TRUE(recordReader.next(&record, &last));
  EXPECT_FALSE(last);
  EXPECT_FALSE(recordReader.next(&record, &last));

  // Here 296 bytes make the first entry and 104 are left of the second.
  std::string blocks = buildRasktk2Block(two).substr(0, 400);
  Rasktk2Reader blockReader(blocks);
  Rasktk2Entry entry;
  ASSERT_TRUE(blockReader.next(&entry));
  EXPECT_FALSE(blockReader.next(&entry));

  // An entry marked last ends the reading even with more bytes behind it.
  std::string early = buildLumoraskBlock({onDay2449809(870)}) + std::string(136, '\0');
  // The appended 136 bytes leave room for a complete second record at offset 136, so it is the
  // mark and not the length that stops this reader.
  LumoraskReader earlyReader(early);
  ASSERT_TRUE(earlyReader.next(&record, &last));
  EXPECT_TRUE(last);
  // The mark in the first four bytes does not reach the caller as a status; the record comes back
  // with 0.
  EXPECT_EQ(record.status, 0);
  EXPECT_FALSE(earlyReader.next(&record, &last));
}

// With a length byte of 255 the text would run from offset 41 to the very end of the 296-byte
// entry. The reader limits it to 100 characters and still delivers the entry.
TEST(ClipboardForms, OversizedTextLengthsAreCutToTheTextField) {
  std::string block = buildRasktk2Block({onDay2449809(870)});
  block[40] = static_cast<char>(255);
  Rasktk2Reader reader(block);
  Rasktk2Entry entry;
  ASSERT_TRUE(reader.next(&entry));
  EXPECT_EQ(entry.text.size(), 100u);

  // Offset 9 is the hour: the mark takes 0 to 3, the bytes 06 00 take 4 and 5, the day 6 to 8.
  // next() still returns true for such an entry, so a caller has to look at timeValid before it
  // uses the start time.
  block[9] = 24;  // hour 24
  Rasktk2Reader badTime(block);
  ASSERT_TRUE(badTime.next(&entry));
  EXPECT_FALSE(entry.timeValid);
}

// The grid is five minutes, and 23 lies between 20 and 25. Five is also the least result: 3
// rounded down gives 5 and not 0, and -3 gives 5 both ways. The streamed duration names the row
// that failed.
TEST(DurationRounding, UpAndDown) {
  struct Case {
    int duration;
    int up;
    int down;
  } cases[] = {{23, 25, 20}, {3, 5, 5}, {1, 5, 5}, {61, 65, 60}, {-3, 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(roundedDuration(static_cast<std::int16_t>(c.duration), true), c.up) << c.duration;
    EXPECT_EQ(roundedDuration(static_cast<std::int16_t>(c.duration), false), c.down) << c.duration;
  }
}

TEST(TextForm, BlockIsLinesWithCrLfAndAZeroByte) {
  // The length 7 is given because a string built from the bare literal would end before the zero
  // byte: two lines of three bytes each, then the zero.
  EXPECT_EQ(buildTextBlock({"a", "b"}), std::string("a\r\nb\r\n\0", 7));
}

TEST(TextForm, LineEndsAndBlankLines) {
  std::string block("eins\r\nzwei\n\rdrei\nvier\r\n \t\r\n\r\n\0hinter der Null", 46);
  TextLineReader reader(block);
  std::string line;
  bool last = false;
  std::vector<std::string> lines;
  // "vier" is flagged as last although blank lines follow it, so the reader has to look past them
  // before it sets the flag.
  std::vector<bool> lasts;
  while (reader.next(&line, &last)) {
    lines.push_back(line);
    lasts.push_back(last);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"eins", "zwei", "drei", "vier"}));
  EXPECT_EQ(lasts, (std::vector<bool>{false, false, false, true}));
}

// The date is compared only if hasDate is true and the title only if it is false; the unused one
// is filled with 0 or "". A startTime of -1 means that no time was taken.
struct LineCase {
  const char* name;
  const char* line;
  bool hasDate;
  DayNumber date;
  int startTime;
  const char* text;
  const char* title;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLine, TakesDateTimeAndText) {
  auto calendar = makeGermanCalendar();
  TextEntry entry = parseTextLine(*calendar, GetParam().line);
  EXPECT_EQ(entry.hasDate, GetParam().hasDate);
  if (GetParam().hasDate) {
    EXPECT_EQ(entry.date, GetParam().date);
  }
  EXPECT_EQ(entry.startTime, GetParam().startTime);
  EXPECT_EQ(entry.text, GetParam().text);
  if (!GetParam().hasDate) {
    EXPECT_EQ(entry.dateTitle, GetParam().title);
  }
}

// 14:30 becomes 870 and 8:05 becomes 485, while 14:32 and 25:00 stay in the text behind a date
// that is still taken. An impossible date such as 31.2.1995 is dropped from the text all the same,
// leaving "x". The name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextLine,
    ::testing::Values(
        LineCase{"DateAndText", "24.12.1994 Feier", true, 2449711, -1, "Feier", ""},
        LineCase{"ListLine", " 3.\t 4.\t 1995\t14:30\t* Vertrieb\tKundenbesuch", true, 2449811,
                 870, "* Vertrieb\tKundenbesuch", ""},
        LineCase{"TextAlone", "Feier", false, 0, -1, "Feier", "Feier"},
        // The tab is passed with the digits and does not read as a number.
        LineCase{"LeadingTab", "\t3.4.1995 Text", false, 0, -1, "\t3.4.1995 Text",
                 "\t3.4.1995 Text"},
        LineCase{"NoSuchDay", "31.2.1995 x", false, 0, -1, "x", "x"},
        LineCase{"TwoDigitYearIsOutsideTheRange", "24.12.94 Feier", false, 0, -1, "Feier",
                 "Feier"},
        LineCase{"TimeOffTheGridStaysText", "3.4.1995 14:32 Termin", true, 2449811, -1,
                 "14:32 Termin", ""},
        LineCase{"HourBeyondTheDayStaysText", "3.4.1995 25:00 Termin", true, 2449811, -1,
                 "25:00 Termin", ""},
        LineCase{"LongDigitRunIsNoNumber", "123456 Text", false, 0, -1, " Text", " Text"},
        LineCase{"EmptyTextAfterTime", "3.4.1995 8:05", true, 2449811, 485, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The date in front is taken off first, then the 300 characters are cut to 100, the same limit
// that the RASKTK2 reader keeps.
TEST(TextForm, TextIsCutToAHundredCharacters) {
  auto calendar = makeGermanCalendar();
  TextEntry entry = parseTextLine(*calendar, "1.1.2000 " + std::string(300, 'x'));
  EXPECT_EQ(entry.text.size(), 100u);
}

}  // namespace
