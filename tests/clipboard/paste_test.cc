// Pasting the three forms: what is asked, what is stored, where a paste
// ends.
#include "clipboard/paste.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "clipboard/lumorask_form.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/text_form.h"
#include "common/scripted_prompts.h"
#include "support/scripted_paste.h"
#include "support/views_fixtures.h"

namespace {

class PasteTest : public ::testing::Test {
 protected:
  PasteTest()
      : calendar_(makeGermanCalendar()),
        data_(sampleMasterData()),
        scoped_(prompts_),
        paste_(*calendar_, data_, questions_, target_) {
    // A fixed current date, 1 June 2000, keeps the results independent of the day the test runs.
    calendar_->setCurrentDate(1, 6, 2000);
  }

  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
  ScriptedPrompts prompts_;
  ScopedPrompts scoped_;
  ScriptedPasteQuestions questions_;
  MemoryPasteTarget target_;
  // Stays the last member: members are initialised in the order of their declaration, and the
  // constructor hands paste_ the calendar, data, questions and target declared above it.
  Paste paste_;
};

TEST_F(PasteTest, RecordsWithKnownAreaAndDepartmentAskNothing) {
  // The arguments are day, month, year, start in minutes after midnight, duration, department,
  // area and text. 870 is 14 * 60 + 30, so 14:30; a start of -1 means no time.
  Appointment a = sampleAppointment(3, 4, 1995, 870, 60, 0, 3, "Kundenbesuch");
  a.recordNumber = 17;
  // A recurrence other than the default shows that the block carries this field too, and not just
  // date, time and text.
  a.record.recurrence.kind = 2;
  Appointment b = sampleAppointment(4, 4, 1995, -1, 5, 1, 4, "Inventur");
  PasteOutcome outcome = paste_.pasteLumorask(buildLumoraskBlock({a, b}));
  EXPECT_EQ(outcome.end, PasteEnd::complete);
  EXPECT_TRUE(questions_.asked.empty());
  ASSERT_EQ(target_.stored.size(), 2u);
  // Stored as new appointments, every field of the record kept.
  AppointmentRecord expected = a.record;
  EXPECT_EQ(target_.stored[0].record.status, 0);
  EXPECT_EQ(target_.stored[0].record.date, expected.date);
  EXPECT_EQ(target_.stored[0].record.startTime, 870);
  EXPECT_EQ(target_.stored[0].record.recurrence, expected.recurrence);
  EXPECT_EQ(target_.stored[0].record.textString(), "Kundenbesuch");
  EXPECT_EQ(target_.stored[1].record.area, 4);
}

// Area 9 is not in the sample data while department 0 is, so the area alone is asked for. There is
// one area answer for two records: the yes to the further question has to carry it over to "zwei".
TEST_F(PasteTest, RecordsOfUnknownAreaAskForItAndReuseTheAnswer) {
  Appointment a = sampleAppointment(3, 4, 1995, -1, 5, 0, 9, "eins");
  Appointment b = sampleAppointment(3, 4, 1995, -1, 5, 0, 9, "zwei");
  questions_.areas = {4};
  questions_.further = {MessageResult::yes};
  PasteOutcome outcome = paste_.pasteLumorask(buildLumoraskBlock({a, b}));
  EXPECT_EQ(outcome.stored, 2);
  // The number after "further:" tells what would be reused: 82 follows an area question, 83 a
  // department question and 84 a date question.
  EXPECT_EQ(questions_.asked, (std::vector<std::string>{"area:eins", "further:82"}));
  EXPECT_EQ(target_.stored[1].record.area, 4);
}

TEST_F(PasteTest, ThreeBlocksWithYesToBothQuestionsAskOnlyAtTheFirst) {
  std::vector<Appointment> three{sampleAppointment(3, 4, 1995, 600, 30, 0, 3, "a"),
                                 sampleAppointment(4, 4, 1995, 600, 30, 0, 3, "b"),
                                 sampleAppointment(5, 4, 1995, -1, 5, 0, 3, "c")};
  questions_.areas = {3};
  questions_.departments = {1};
  questions_.further = {MessageResult::yes, MessageResult::yes};
  PasteOutcome outcome = paste_.pasteRasktk2(buildRasktk2Block(three));
  EXPECT_EQ(outcome.end, PasteEnd::complete);
  // Area comes before department, each followed at once by its further question. Entries b and c
  // add nothing to the log because both answers were yes.
  EXPECT_EQ(questions_.asked, (std::vector<std::string>{"area:a", "further:82", "department:a",
                                                        "further:83"}));
  ASSERT_EQ(target_.stored.size(), 3u);
  for (const Appointment& s : target_.stored) {
    EXPECT_EQ(s.record.area, 3);
    EXPECT_EQ(s.record.department, 1);
  }
  EXPECT_EQ(target_.stored[0].record.startTime, 600);
  EXPECT_EQ(target_.stored[2].record.date, Calendar::dayNumberOf(5, 4, 1995));
}

// The grid is five minutes: 23 becomes 25 rounded up and 20 rounded down. The second field of a
// DurationChoice says whether the choice also serves the later durations.
TEST_F(PasteTest, DurationsOffTheGridAreRoundedAsChosen) {
  std::vector<Appointment> blocks{sampleAppointment(3, 4, 1995, 600, 23, 0, 3, "a"),
                                  sampleAppointment(3, 4, 1995, 700, 23, 0, 3, "b"),
                                  sampleAppointment(3, 4, 1995, 800, 3, 0, 3, "c"),
                                  sampleAppointment(3, 4, 1995, -1, 23, 0, 3, "ohne Zeit")};
  questions_.areas = {3};
  questions_.departments = {0};
  questions_.further = {MessageResult::yes, MessageResult::yes};
  // "Aufrunden" confirming each one, then "Abbrunden" for all the rest.
  questions_.durations = {DurationChoice{DurationChoice::roundUp, false},
                          DurationChoice{DurationChoice::roundDown, true}};
  paste_.pasteRasktk2(buildRasktk2Block(blocks));
  ASSERT_EQ(target_.stored.size(), 4u);
  EXPECT_EQ(target_.stored[0].record.duration, 25);
  EXPECT_EQ(target_.stored[1].record.duration, 20);
  // Five minutes is the least that rounding gives; going down from 3 does not end at 0.
  EXPECT_EQ(target_.stored[2].record.duration, 5);   // 3 rounded down without asking
  EXPECT_EQ(target_.stored[3].record.duration, 23);  // no time: the duration is not used
  // Area and department with their further questions make four, the durations of a and b two more.
  // Entry c uses the choice made for b, and the entry without a time raises no question.
  EXPECT_EQ(questions_.asked.size(), 6u);
}

TEST_F(PasteTest, AKeptOffGridDurationIsStoredAndThePasteGoesOn) {
  // "Abbruch" in CLIPDAUER keeps the duration; the next duration off the
  // grid asks again, and the entries after it are pasted too.
  questions_.areas = {3};
  questions_.departments = {0};
  questions_.further = {MessageResult::yes, MessageResult::yes};
  // Both choices carry false, so neither is reused: a keeps its 23 and b is asked about again.
  // Entry c has 30, which is on the grid and needs no answer.
  questions_.durations = {DurationChoice{DurationChoice::keep, false},
                          DurationChoice{DurationChoice::roundUp, false}};
  PasteOutcome outcome = paste_.pasteRasktk2(
      buildRasktk2Block({sampleAppointment(3, 4, 1995, 600, 23, 0, 3, "a"),
                         sampleAppointment(3, 4, 1995, 700, 23, 0, 3, "b"),
                         sampleAppointment(3, 4, 1995, 800, 30, 0, 3, "c")}));
  EXPECT_EQ(outcome.end, PasteEnd::complete);
  EXPECT_EQ(outcome.stored, 3);
  ASSERT_EQ(target_.stored.size(), 3u);
  EXPECT_EQ(target_.stored[0].record.duration, 23);
  EXPECT_EQ(target_.stored[1].record.duration, 25);
  EXPECT_EQ(target_.stored[2].record.duration, 30);
  // rfind with position 0 can match at the start only, which makes it a prefix test. The area,
  // department and further entries in the log are thus not counted.
  EXPECT_EQ(std::count_if(questions_.asked.begin(), questions_.asked.end(),
                          [](const std::string& q) { return q.rfind("duration:", 0) == 0; }),
            2);
  EXPECT_TRUE(prompts_.shown().empty());
}

// 1430 + 23 = 1453 lies beyond the 1440 minutes of a day, so keeping the duration makes the entry
// invalid. It is left out, but the paste goes on to "danach".
TEST_F(PasteTest, AKeptDurationBeyondTheDaysEndIsSkippedWithItsName) {
  questions_.areas = {3};
  questions_.departments = {0};
  questions_.further = {MessageResult::yes, MessageResult::yes};
  questions_.durations = {DurationChoice{DurationChoice::keep, false}};
  PasteOutcome outcome = paste_.pasteRasktk2(
      buildRasktk2Block({sampleAppointment(3, 4, 1995, 1430, 23, 0, 3, "zu lang"),
                         sampleAppointment(3, 4, 1995, 600, 30, 0, 3, "danach")}));
  // One left-out entry is enough for the end to be damaged, even though the other was stored.
  EXPECT_EQ(outcome.end, PasteEnd::damaged);
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_EQ(outcome.skipped, 1);
  ASSERT_EQ(target_.stored.size(), 1u);
  EXPECT_EQ(target_.stored[0].record.textString(), "danach");
  ASSERT_EQ(prompts_.shown().size(), 1u);
  // The text holds one byte per character, with FC for the u umlaut. A hex escape runs on until a
  // character that is no hex digit; the l ends it here, but a letter from a to f would be
  // swallowed.
  EXPECT_EQ(prompts_.shown()[0].text,
            "Ung\xFCltige Termindaten in der Zwischenablage!\nEintrag 1: zu lang");
}

TEST_F(PasteTest, TextLinesWithAndWithoutADate) {
  questions_.dates = {Calendar::dayNumberOf(1, 2, 2001)};
  // The answers are used up in order: yes for the area, no for the department, and no again when
  // the second line has to ask for its department. The second area answer is left over because of
  // the yes.
  questions_.further = {MessageResult::yes, MessageResult::no, MessageResult::no};
  questions_.areas = {3, 3};
  questions_.departments = {0, 0};
  PasteOutcome outcome = paste_.pasteText(buildTextBlock({"24.12.1994 Feier", "Feier"}));
  EXPECT_EQ(outcome.end, PasteEnd::complete);
  ASSERT_EQ(target_.stored.size(), 2u);
  // The date is taken out of the line: "24.12.1994 Feier" gives the day and leaves "Feier" as the
  // text. With no time in the line the start is -1 and the duration 5.
  EXPECT_EQ(target_.stored[0].record.date, Calendar::dayNumberOf(24, 12, 1994));
  EXPECT_EQ(target_.stored[0].record.startTime, -1);
  EXPECT_EQ(target_.stored[0].record.duration, 5);
  EXPECT_EQ(target_.stored[0].record.textString(), "Feier");
  EXPECT_EQ(target_.stored[1].record.date, Calendar::dayNumberOf(1, 2, 2001));
  // The date dialog is titled with the line; being the last line, the
  // question about further appointments is not asked for the date.
  EXPECT_EQ(questions_.asked,
            (std::vector<std::string>{"area:Feier", "further:82", "department:Feier",
                                      "further:83", "date:Feier", "department:Feier",
                                      "further:83"}));
}

TEST_F(PasteTest, ADateServingFurtherLinesIsAskedOnce) {
  questions_.dates = {Calendar::dayNumberOf(1, 2, 2001)};
  questions_.further = {MessageResult::yes, MessageResult::yes, MessageResult::yes};
  questions_.areas = {3};
  questions_.departments = {0};
  paste_.pasteText(buildTextBlock({"eins", "zwei", "drei"}));
  ASSERT_EQ(target_.stored.size(), 3u);
  // The date is asked for before area and department. Three yes answers at "eins" settle all three
  // values, so "zwei" and "drei" ask nothing.
  EXPECT_EQ(questions_.asked,
            (std::vector<std::string>{"date:eins", "further:84", "area:eins", "further:82",
                                      "department:eins", "further:83"}));
  EXPECT_EQ(target_.stored[2].record.date, Calendar::dayNumberOf(1, 2, 2001));
}

TEST_F(PasteTest, ARefusedEntryOrACancelEndsThePaste) {
  // A refusal (a clash given up in TERMANPASSEN, a declined retry): what
  // was stored before stays, later entries are neither asked for nor stored.
  questions_.areas = {3};
  questions_.departments = {0};
  questions_.further = {MessageResult::yes, MessageResult::yes};
  // The target turns down its second call, which is entry b. The count of two calls below proves
  // that c was not even offered.
  target_.refuseAt = 2;
  PasteOutcome outcome =
      paste_.pasteText(buildTextBlock({"1.1.2000 a", "2.1.2000 b", "3.1.2000 c"}));
  EXPECT_EQ(outcome.end, PasteEnd::refused);
  EXPECT_EQ(outcome.stored, 1);
  EXPECT_EQ(outcome.skipped, 1);
  EXPECT_EQ(target_.calls, 2);
  ASSERT_EQ(target_.stored.size(), 1u);
  EXPECT_EQ(target_.stored[0].record.textString(), "a");
  // Entry numbers start at 1, and the number stays at the entry that ended the paste.
  EXPECT_EQ(paste_.entryNumber(), 2);
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text, "Eintrag 2: b\nDer Termin wurde nicht eingef\xFCgt.");

  // Cancel in the area question: the entry is not stored, the paste ends.
  MemoryPasteTarget other;
  // A second Paste with its own questions and target, so that the answers, calls and stored
  // entries of the first run do not mix with these.
  ScriptedPasteQuestions cancelling;
  cancelling.areas = {3};
  // The area itself is chosen; the cancel answers the further question after it. That still drops
  // the entry being worked on.
  cancelling.further = {MessageResult::cancel};
  Paste second(*calendar_, data_, cancelling, other);
  outcome = second.pasteText(buildTextBlock({"1.1.2000 a", "2.1.2000 b"}));
  EXPECT_EQ(outcome.end, PasteEnd::cancelled);
  EXPECT_TRUE(other.stored.empty());
  EXPECT_EQ(second.entryNumber(), 1);
}

// Unlike the RASKTK2 blocks above, these records raise no duration question for 23 minutes, and a
// start of 871 is stored unrounded. What is refused is a start outside the day: 1500 would be
// 25:00.
TEST_F(PasteTest, OwnRecordsAreTakenAsTheyAreAndDamagedOnesRefused) {
  // Times and durations off the grid are the program's own (a duration
  // kept in CLIPDAUER): cut and pasted, they come back as they were.
  Appointment a = sampleAppointment(3, 4, 1995, 870, 23, 0, 3, "gut");
  Appointment b = sampleAppointment(3, 4, 1995, 1500, 60, 0, 3, "schlecht");  // no time of day
  Appointment c = sampleAppointment(4, 4, 1995, 871, 60, 0, 3, "danach");
  PasteOutcome outcome = paste_.pasteLumorask(buildLumoraskBlock({a, b, c}));
  EXPECT_EQ(outcome.end, PasteEnd::damaged);
  EXPECT_EQ(outcome.stored, 2);
  EXPECT_EQ(outcome.skipped, 1);
  ASSERT_EQ(target_.stored.size(), 2u);
  EXPECT_EQ(target_.stored[0].record.duration, 23);
  EXPECT_EQ(target_.stored[1].record.startTime, 871);
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text,
            "Ung\xFCltige Termindaten in der Zwischenablage!\nEintrag 2: schlecht");
}

TEST_F(PasteTest, RecordsWithoutAValidDateAskForOne) {
  Appointment a = sampleAppointment(3, 4, 1995, -1, 5, 0, 3, "ohne Datum");
  // Day number 0 is not a valid date. Area and department are known and there is no later record,
  // so the date is the one question, without a further question after it.
  a.record.date = 0;
  questions_.dates = {Calendar::dayNumberOf(2, 2, 2002)};
  PasteOutcome outcome = paste_.pasteLumorask(buildLumoraskBlock({a}));
  EXPECT_EQ(outcome.end, PasteEnd::complete);
  EXPECT_EQ(questions_.asked, (std::vector<std::string>{"date:ohne Datum"}));
  // at() throws if nothing was stored, where an index would read past the end of an empty vector.
  EXPECT_EQ(target_.stored.at(0).record.date, Calendar::dayNumberOf(2, 2, 2002));
}

}  // namespace
