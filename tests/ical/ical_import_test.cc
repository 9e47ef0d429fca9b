// Importing iCalendar text into a store: series, zones, all-day events,
// rounding, refusals, updates by UID and broken input, one row per case.
#include "ical/ical_exchange.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ical/local_time_zone.h"
#include "store/store_fixture.h"
#include "support/scripted_paste.h"
#include "support/views_fixtures.h"

namespace {

// Joins its argument in unchanged, so the events must end with CRLF themselves; otherwise
// END:VCALENDAR would be glued to their last line. The header is part of what the tests check: a
// line added here shifts each line number expected in the table.
std::string calendarOf(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + events +
         "END:VCALENDAR\r\n";
}

// The body is zero or more whole content lines, each with its own CRLF. The DTSTAMP is the same
// for every event and there is no SEQUENCE, so two imports of one UID through this helper count as
// the same version, and the second is taken as an update. A test about versions has to write its
// VEVENT out by hand.
std::string event(const std::string& uid, const std::string& body) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\n" + body +
         "END:VEVENT\r\n";
}

// One row of the table below. The rows are brace-initialised by position, so a new field must go
// at the end or be added to every row at the same place.
struct ImportCase {
  const char* name;
  std::string events;  // the VEVENTs of the file
  // Direction in which a length off the five-minute step goes: 7 minutes become 10 when true and 5
  // when false.
  bool roundUp;
  // When false, the import gets no area and has to find one by the event's CATEGORIES, as in the
  // two rows about Keller and Raum 2.
  bool withArea;  // --area 3 (Kunde)
  // What the store holds afterwards, in list order: "YYYY-MM-DD HH:MM
  // duration area/department text" ("--:--" untimed).
  std::vector<std::string> expected;
  // Stored counts appointments, not events: the weekly row has one VEVENT with COUNT=4 and one
  // EXDATE, and stores 3.
  int stored, refused;
  // Looked for in remarks as well as refusals, so a row may name a message and still expect
  // refused to be 0, as the one with the empty URL does.
  const char* message;  // part of a problem's text ("" none)
  int line;             // line of that problem (0: not checked)
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages;
// without it, it would print the raw bytes of the struct.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// Fixture for the tests that import into a store. Imports within one test all go to the same
// store_, which is what lets a test send a file, then a changed one, and look at the combined
// result through lines().
class IcalImportTest : public StoreFixture {
 protected:
  IcalImportTest() : calendar_(makeGermanCalendar()), data_(sampleMasterData()) {}

  // Imports with the options most tests share and without paste questions, so whatever cannot be
  // settled from the options and the text ends up in the summary's problems. Tests that need
  // another window, a cap or questions fill in IcalImportOptions themselves.
  IcalImportSummary import(const std::string& text, bool roundUp = true, bool withArea = true) {
    IcalImportOptions options;
    options.hasArea = withArea;
    options.area = 3;
    options.read.roundUp = roundUp;
    // The window begins on 1 June although most rows lie in January and February. That is
    // deliberate ground for the table: single events and series with an end are expected whole
    // wherever they lie, and only a series without end is cut to the window.
    options.read.from = Calendar::dayNumberOf(1, 6, 2025);
    options.read.until = Calendar::dayNumberOf(31, 12, 2025);
    // Named explicitly so that the results do not depend on the zone of the machine: 08:00 UTC
    // must come out as 09:00 in January and as 10:00 in July.
    options.read.localZone = zoneByName("Europe/Berlin");
    return importCalendar(*store_, data_, *calendar_, text, options);
  }

  // Keeps the order in which the store lists the appointments and does not sort, so the expected
  // lines check that order too.
  std::vector<std::string> lines() {
    AppointmentList list;
    // From day 0 to the largest 32-bit int, so that an appointment far outside the import window,
    // such as those of 2031, is listed as well and a stray one cannot go unnoticed.
    EXPECT_TRUE(store_->listByDate(list, 0, 2147483647));
    std::vector<std::string> out;
    for (const Appointment& a : list.entries()) {
      const AppointmentRecord& r = a.record;
      int d, m, y;
      Calendar::dateOf(r.date, d, m, y);
      // snprintf cuts at 159 characters plus the terminator, so a row with a longer text would
      // never equal its expected line; enlarge the buffer before adding one.
      char text[160];
      // Start times are minutes since midnight: 570 gives 570 / 60 = 9 and 570 % 60 = 30, so
      // 09:30. Midnight itself is 0 and is timed; an untimed appointment has -1.
      if (r.startTime >= 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d %d %d/%d %s", y, m, d,
                      r.startTime / 60, r.startTime % 60, r.duration, r.area, r.department,
                      r.textString().c_str());
      } else {
        // Leaves out the duration, although an untimed appointment has one too. A wrong length
        // therefore does not show in these lines; the test on untimed appointments reads it from
        // the record.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d --:-- %d/%d %s", y, m, d, r.area,
                      r.department, r.textString().c_str());
      }
      out.push_back(text);
    }
    return out;
  }

  // Lists each problem with its line and whether it cost the event or was only a remark. Most
  // tests stream it into their failure messages, and one searches it for a word, so the problem
  // texts must stay in it unshortened.
  static std::string problems(const IcalImportSummary& s) {
    std::string out;
    for (const EventProblem& p : s.problems)
      out += std::to_string(p.line) + (p.refused ? " refused: " : " remark: ") + p.text + "\n";
    return out;
  }

  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
};

// Takes only the parameter interface, not TestWithParam: that class derives from ::testing::Test
// itself and would bring in a second copy beside the one the fixture already has. IcalImportTest
// thus remains usable with TEST_F.
class IcalImportTable : public IcalImportTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(IcalImportTable, StoresWhatTheFileMeans) {
  const ImportCase& c = GetParam();
  const IcalImportSummary summary = import(calendarOf(c.events), c.roundUp, c.withArea);
  // Holds for the rows with broken events too: a bad VEVENT is refused alone and must not make the
  // whole file unreadable.
  EXPECT_FALSE(summary.unreadable);
  EXPECT_EQ(lines(), c.expected) << problems(summary);
  EXPECT_EQ(summary.stored, c.stored) << problems(summary);
  EXPECT_EQ(summary.refused, c.refused) << problems(summary);
  // Each row starts with an empty store, so nothing can be updated. This includes the row with the
  // moved occurrence, whose two events share a UID within one file: all three appointments count
  // as stored.
  EXPECT_EQ(summary.updated, 0);
  // Rows without a message do not check the problems at all, so an unexpected remark passes there;
  // an unexpected refusal still shows in the count.
  if (*c.message) {
    bool found = false;
    for (const EventProblem& p : summary.problems) {
      // Text and line must match in the same problem; a right text on one line and a right line
      // with another text do not add up to a match.
      if (p.text.find(c.message) != std::string::npos && (c.line == 0 || p.line == c.line))
        found = true;
    }
    EXPECT_TRUE(found) << problems(summary);
  }
}

// Lines of a file built by calendarOf: 3 header lines, then each event
// from line 4 on with BEGIN, UID, DTSTAMP before its body.
INSTANTIATE_TEST_SUITE_P(
    Rows, IcalImportTable,
    ::testing::Values(
        ImportCase{"WeeklyWithCountAndOneExdate",
                   event("w", "DTSTART;TZID=Europe/Berlin:20250106T090000\r\nDURATION:PT1H\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=4\r\n"
                              "EXDATE;TZID=Europe/Berlin:20250113T090000\r\nSUMMARY:Jour fixe\r\n"),
                   true, true,
                   {"2025-01-06 09:00 60 3/0 Jour fixe", "2025-01-20 09:00 60 3/0 Jour fixe",
                    "2025-01-27 09:00 60 3/0 Jour fixe"},
                   3, 0, "", 0},
        ImportCase{"MonthlyByDayWithUntil",
                   event("m", "DTSTART;TZID=Europe/Berlin:20250107T100000\r\n"
                              "DTEND;TZID=Europe/Berlin:20250107T103000\r\n"
                              "RRULE:FREQ=MONTHLY;BYDAY=1TU;UNTIL=20250430T220000Z\r\n"
                              "SUMMARY:Monatsrunde\r\n"),
                   true, true,
                   // April 1 lies in summer time: still 10:00 on the wall.
                   {"2025-01-07 10:00 30 3/0 Monatsrunde", "2025-02-04 10:00 30 3/0 Monatsrunde",
                    "2025-03-04 10:00 30 3/0 Monatsrunde", "2025-04-01 10:00 30 3/0 Monatsrunde"},
                   4, 0, "", 0},
        ImportCase{"UtcInWinterAndSummer",
                   event("u1", "DTSTART:20250115T080000Z\r\nDTEND:20250115T083000Z\r\n"
                               "SUMMARY:Winter\r\n") +
                       event("u2", "DTSTART:20250715T080000Z\r\nDTEND:20250715T083000Z\r\n"
                                   "SUMMARY:Sommer\r\n"),
                   true, true,
                   {"2025-01-15 09:00 30 3/0 Winter", "2025-07-15 10:00 30 3/0 Sommer"}, 2, 0, "",
                   0},
        ImportCase{"NewYorkBetweenTheTwoSummerTimeStarts",
                   // New York is on summer time from 9 March, Berlin from 30 March.
                   event("ny", "DTSTART;TZID=America/New_York:20250310T100000\r\n"
                               "DURATION:PT1H\r\nSUMMARY:New York\r\n"),
                   true, true, {"2025-03-10 15:00 60 3/0 New York"}, 1, 0, "", 0},
        ImportCase{"FloatingTime",
                   event("f", "DTSTART:20250120T143000\r\nDURATION:PT45M\r\nSUMMARY:Frei\r\n"),
                   true, true, {"2025-01-20 14:30 45 3/0 Frei"}, 1, 0, "", 0},
        ImportCase{"AllDay",
                   event("a", "DTSTART;VALUE=DATE:20250201\r\nSUMMARY:Inventur\r\n"), true, true,
                   {"2025-02-01 --:-- 3/0 Inventur"}, 1, 0, "", 0},
        ImportCase{"ThreeDayAllDay",
                   event("a3", "DTSTART;VALUE=DATE:20250210\r\nDTEND;VALUE=DATE:20250213\r\n"
                               "SUMMARY:Messe\r\n"),
                   true, true,
                   {"2025-02-10 --:-- 3/0 Messe", "2025-02-11 --:-- 3/0 Messe",
                    "2025-02-12 --:-- 3/0 Messe"},
                   3, 0, "", 0},
        ImportCase{"SevenMinutesRoundedUp",
                   event("s", "DTSTART:20250121T100000\r\nDURATION:PT7M\r\nSUMMARY:Kurz\r\n"),
                   true, true, {"2025-01-21 10:00 10 3/0 Kurz"}, 1, 0, "", 0},
        ImportCase{"SevenMinutesRoundedDown",
                   event("s", "DTSTART:20250121T100000\r\nDURATION:PT7M\r\nSUMMARY:Kurz\r\n"),
                   false, true, {"2025-01-21 10:00 5 3/0 Kurz"}, 1, 0, "", 0},
        ImportCase{"OverMidnightIsRefused",
                   event("n", "DTSTART:20250122T233000\r\nDURATION:PT1H\r\nSUMMARY:Nacht\r\n"),
                   true, true, {}, 0, 1, "Mitternacht", 4},
        ImportCase{"LongerThanADayIsRefused",
                   event("l", "DTSTART:20250122T100000\r\nDURATION:P2D\r\nSUMMARY:Lang\r\n"),
                   true, true, {}, 0, 1, "länger als einen Tag", 4},
        ImportCase{"AClashIsRefused",
                   event("c1", "DTSTART:20250123T100000\r\nDURATION:PT1H\r\nSUMMARY:Erst\r\n") +
                       event("c2", "DTSTART:20250123T103000\r\nDURATION:PT1H\r\nSUMMARY:Dann\r\n"),
                   true, true, {"2025-01-23 10:00 60 3/0 Erst"}, 1, 1, "belegt", 11},
        ImportCase{"AnUnknownAreaIsRefused",
                   event("k", "DTSTART:20250124T100000\r\nDURATION:PT1H\r\nCATEGORIES:Keller\r\n"
                              "SUMMARY:Unten\r\n"),
                   true, false, {}, 0, 1, "kein Bereich dieses Namens vorhanden (Keller)", 4},
        ImportCase{"CategoriesNameAnArea",
                   event("r", "DTSTART:20250124T100000\r\nDURATION:PT1H\r\n"
                              "CATEGORIES:Privat,Raum 2\r\nSUMMARY:Oben\r\n"),
                   true, false, {"2025-01-24 10:00 60 4/1 Oben"}, 1, 0, "", 0},
        ImportCase{"ABrokenEventBetweenTwoGoodOnes",
                   event("g1", "DTSTART:20250125T090000\r\nDURATION:PT1H\r\nSUMMARY:Gut 1\r\n") +
                       event("b", "DTSTART:20250125T110000\r\nDTEND:2025031xT\r\nSUMMARY:Kaputt\r\n") +
                       event("g2", "DTSTART:20250125T130000\r\nDURATION:PT1H\r\nSUMMARY:Gut 2\r\n"),
                   true, true,
                   {"2025-01-25 09:00 60 3/0 Gut 1", "2025-01-25 13:00 60 3/0 Gut 2"}, 2, 1,
                   "DTEND ist kein gültiger DATE-TIME-Wert", 15},
        ImportCase{"EmptyValuesCostOnlyTheirProperties",
                   event("e", "DTSTART:20250127T090000\r\nDURATION:PT1H\r\nURL;VALUE=URI:\r\n"
                              "X-EMPTY:\r\nSUMMARY:Leere Felder\r\n"),
                   true, true, {"2025-01-27 09:00 60 3/0 Leere Felder"}, 1, 0,
                   "Eigenschaft übergangen: URL ohne Wert", 9},
        ImportCase{"AnEmptySummaryIsAnEventWithoutTitle",
                   event("t", "DTSTART:20250129T090000\r\nDURATION:PT1H\r\nSUMMARY:\r\n"
                              "DESCRIPTION:\r\n"),
                   true, true, {"2025-01-29 09:00 60 3/0 "}, 1, 0, "SUMMARY ohne Wert", 9},
        ImportCase{"ANegativeHourIsRefused",
                   event("n", "DTSTART:20250128T-90000\r\nDURATION:PT1H\r\nSUMMARY:Minus\r\n"),
                   true, true, {}, 0, 1, "mit ungültigem Beginn", 4},
        ImportCase{"AFiniteSeriesBeyondTheWindowIsTakenWhole",
                   event("f", "DTSTART:20310106T083000Z\r\nDURATION:PT30M\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:Weit\r\n"),
                   true, true, {"2031-01-06 09:30 30 3/0 Weit", "2031-01-13 09:30 30 3/0 Weit"}, 2,
                   0, "", 0},
        ImportCase{"AnEventWithoutEndBetweenTwoGoodOnes",
                   event("g1", "DTSTART:20250125T090000\r\nDURATION:PT1H\r\nSUMMARY:Gut 1\r\n") +
                       "BEGIN:VEVENT\r\nUID:x\r\nDTSTART:20250125T110000\r\n" +
                       event("g2", "DTSTART:20250125T130000\r\nDURATION:PT1H\r\nSUMMARY:Gut 2\r\n"),
                   true, true,
                   {"2025-01-25 09:00 60 3/0 Gut 1", "2025-01-25 13:00 60 3/0 Gut 2"}, 2, 1,
                   "ohne END:VEVENT", 11},
        ImportCase{"AnUnknownPropertyIsOnlyRemarked",
                   event("p", "DTSTART:20250126T090000\r\nDURATION:PT1H\r\nFOO:bar\r\n"
                              "SUMMARY:Mit Zusatz\r\n"),
                   true, true, {"2025-01-26 09:00 60 3/0 Mit Zusatz"}, 1, 0, "FOO", 9},
        ImportCase{"AnOverriddenOccurrence",
                   event("o", "DTSTART:20250203T090000\r\nDURATION:PT1H\r\n"
                              "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Serie\r\n") +
                       event("o", "RECURRENCE-ID:20250204T090000\r\nDTSTART:20250204T140000\r\n"
                                  "DURATION:PT1H\r\nSUMMARY:Verlegt\r\n"),
                   true, true,
                   {"2025-02-03 09:00 60 3/0 Serie", "2025-02-04 14:00 60 3/0 Verlegt",
                    "2025-02-05 09:00 60 3/0 Serie"},
                   3, 0, "", 0}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

// A daily series since 2020 without end: the cap (3 here) counts the days
// of the window, so its first days arrive, and the cut is refused.
TEST_F(IcalImportTest, TheCapOfAnOpenSeriesCountsInsideTheWindow) {
  IcalImportOptions options;
  options.hasArea = true;
  options.area = 3;
  options.read.from = Calendar::dayNumberOf(1, 6, 2025);
  options.read.until = Calendar::dayNumberOf(31, 12, 2025);
  options.read.localZone = zoneByName("Europe/Berlin");
  // Far fewer than the occurrences between 2020 and the window. If the cap counted from DTSTART,
  // it would be used up in January 2020 and nothing would be stored.
  options.read.maxOccurrences = 3;
  // The window is measured in local days: the occurrence at 23:30 UTC on 31 May falls on 1 June in
  // Berlin, so it is the first one inside and takes the first of the three places.
  const IcalImportSummary summary = importCalendar(
      *store_, data_, *calendar_,
      calendarOf(event("c", "DTSTART:20200101T233000Z\r\nDURATION:PT15M\r\n"
                            "RRULE:FREQ=DAILY\r\nSUMMARY:Nachts\r\n")),
      options);
  // 23:30 UTC is 01:30 of the next day in Berlin's summer.
  EXPECT_EQ(lines(), (std::vector<std::string>{"2025-06-01 01:30 15 3/0 Nachts",
                                               "2025-06-02 01:30 15 3/0 Nachts",
                                               "2025-06-03 01:30 15 3/0 Nachts"}))
      << problems(summary);
  // The cut counts as one refusal for the series, not one for each dropped day, and the three
  // appointments already taken stay.
  EXPECT_EQ(summary.refused, 1);
  ASSERT_FALSE(summary.problems.empty());
  // The text has to name both the cap and the window, so that the user can see which days are
  // incomplete. It is looked for in the last problem.
  EXPECT_NE(summary.problems.back().text.find("mehr als 3 Wiederholungen von 01.06.2025 bis "
                                              "31.12.2025"),
            std::string::npos)
      << problems(summary);
}

// An open series moved later: the copies inside the new window follow the
// move; the ones before it stay as they took place.
TEST_F(IcalImportTest, AMovedOpenSeriesKeepsItsPast) {
  IcalImportOptions options;
  options.hasArea = true;
  options.area = 3;
  options.read.localZone = zoneByName("Europe/Berlin");
  options.read.from = Calendar::dayNumberOf(2, 6, 2025);
  options.read.until = Calendar::dayNumberOf(29, 6, 2025);
  const std::string at9 = calendarOf(event(
      "s", "DTSTART;TZID=Europe/Berlin:20250106T090000\r\nDURATION:PT1H\r\n"
           "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Runde\r\n"));
  // The window from 2 to 29 June holds four Mondays: 2, 9, 16 and 23 June.
  ASSERT_EQ(importCalendar(*store_, data_, *calendar_, at9, options).stored, 4);
  std::string at14 = at9;
  // Replaces the first match only, which is the time in DTSTART, as the DTSTAMP before it reads
  // T000000Z. UID and DTSTAMP stay the same, so the second file is the same event in a version
  // that is not older.
  at14.replace(at14.find("T090000"), 7, "T140000");
  // The new window overlaps the old one on 16 and 23 June and adds 30 June; 2 and 9 June now lie
  // before it.
  options.read.from = Calendar::dayNumberOf(16, 6, 2025);
  options.read.until = Calendar::dayNumberOf(6, 7, 2025);
  const IcalImportSummary summary = importCalendar(*store_, data_, *calendar_, at14, options);
  EXPECT_EQ(summary.refused, 0) << problems(summary);
  // The two 09:00 copies inside the new window go and three at 14:00 take their place: 4 - 2 + 3 =
  // 5 lines, two of them the untouched past.
  EXPECT_EQ(summary.removed, 2) << problems(summary);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "2025-06-02 09:00 60 3/0 Runde", "2025-06-09 09:00 60 3/0 Runde",
                         "2025-06-16 14:00 60 3/0 Runde", "2025-06-23 14:00 60 3/0 Runde",
                         "2025-06-30 14:00 60 3/0 Runde"}))
      << problems(summary);
}

TEST_F(IcalImportTest, ASecondImportOfTheSameFileUpdatesInsteadOfDuplicating) {
  const std::string text = calendarOf(
      event("w", "DTSTART:20250106T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                 "SUMMARY:Jour fixe\r\n") +
      event("e", "DTSTART;VALUE=DATE:20250201\r\nSUMMARY:Inventur\r\n"));
  IcalImportSummary first = import(text);
  // Three from the weekly series and one for the all-day event.
  ASSERT_EQ(first.stored, 4) << problems(first);
  const std::vector<std::string> before = lines();
  IcalImportSummary second = import(text);
  EXPECT_EQ(second.stored, 0);
  // An unchanged event counts as updated as well, so this number does not tell whether anything
  // differed.
  EXPECT_EQ(second.updated, 4);
  EXPECT_EQ(second.refused, 0) << problems(second);
  EXPECT_EQ(lines(), before);
  // The same appointments in the same order: the second import found each one again by its UID
  // rather than deleting and creating them anew.
  EXPECT_EQ(second.records, first.records);

  // A changed event changes its appointment in place.
  IcalImportSummary third = import(calendarOf(
      event("e", "DTSTART;VALUE=DATE:20250202\r\nSUMMARY:Inventur, verschoben\r\n")));
  EXPECT_EQ(third.updated, 1);
  // The all-day event comes last in the first file, so its record is the last there and the only
  // one here. Equality shows that the moved event kept its record despite the new date and text.
  EXPECT_EQ(third.records.front(), first.records.back());
  EXPECT_EQ(lines().back(), "2025-02-02 --:-- 3/0 Inventur, verschoben");
  // The weekly series is absent from the third file and must still be there: an event missing from
  // a later file is not deleted.
  EXPECT_EQ(lines().size(), before.size());
}

// The version of each UID stays beside it: a later import of an older one
// (a lower SEQUENCE, or the same with an earlier DTSTAMP) changes nothing
// and says so; a newer one replaces.
TEST_F(IcalImportTest, AnOlderVersionInALaterImportIsPassedOver) {
  // Builds the event by hand because event() fixes the DTSTAMP and writes no SEQUENCE, the two
  // values that decide which version is newer.
  auto version = [](const char* sequence, const char* stamp, const char* start,
                    const char* summary) {
    return calendarOf("BEGIN:VEVENT\r\nUID:v@test\r\nDTSTAMP:" + std::string(stamp) +
                      "\r\nSEQUENCE:" + sequence + "\r\nDTSTART:" + start +
                      "\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=2\r\nSUMMARY:" + summary +
                      "\r\nEND:VEVENT\r\n");
  };
  ASSERT_EQ(import(version("3", "20250105T000000Z", "20250210T140000", "Neu")).stored, 2);
  const std::vector<std::string> newest = lines();
  // The first has the lower SEQUENCE but a later DTSTAMP than the stored version (10 against 5
  // January), so it fails if the stamp is compared first. The second has the same SEQUENCE, and
  // only there does its earlier stamp decide.
  for (const auto& older : {version("2", "20250110T000000Z", "20250210T090000", "Alt"),
                            version("3", "20250101T000000Z", "20250210T090000", "Alt")}) {
    const IcalImportSummary summary = import(older);
    // Counted by appointment: the one event passed over stands for two, because of COUNT=2.
    EXPECT_EQ(summary.older, 2) << problems(summary);
    EXPECT_EQ(summary.stored + summary.updated + summary.removed + summary.refused, 0);
    EXPECT_NE(importSummaryLine(summary).find("ältere Fassung übergangen: 2"), std::string::npos);
    EXPECT_EQ(lines(), newest);
  }
  // The opposite check: the stamp is earlier than the stored one, and the higher SEQUENCE still
  // wins.
  const IcalImportSummary newer = import(version("4", "20250101T000000Z", "20250211T090000", "Neuer"));
  EXPECT_EQ(newer.older, 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"2025-02-11 09:00 60 3/0 Neuer",
                                               "2025-02-12 09:00 60 3/0 Neuer"}))
      << problems(newer);
}

TEST_F(IcalImportTest, WithPasteQuestionsTheAreaAndTheLengthAreAsked) {
  // Answers prepared in advance, exactly one of each kind, while the file has two events that both
  // need an area and a rounded length.
  ScriptedPasteQuestions questions;
  questions.areas = {4};
  questions.further = {MessageResult::yes};
  questions.durations = {DurationChoice{DurationChoice::roundDown, true}};
  // hasArea is left unset and the events carry no CATEGORIES, so the area can only come from the
  // question.
  IcalImportOptions options;
  options.read.until = Calendar::dayNumberOf(31, 12, 2025);
  options.read.localZone = zoneByName("Europe/Berlin");
  const IcalImportSummary summary = importCalendar(
      *store_, data_, *calendar_,
      calendarOf(event("a", "DTSTART:20250121T100000\r\nDURATION:PT7M\r\nSUMMARY:Eins\r\n") +
                 event("b", "DTSTART:20250121T110000\r\nDURATION:PT13M\r\nSUMMARY:Zwei\r\n")),
      options, &questions);
  EXPECT_EQ(summary.stored, 2) << problems(summary);
  // One question each: the answers serve the second event.
  EXPECT_EQ(questions.asked,
            (std::vector<std::string>{"area:Eins", "further:82", "duration:Eins"}));
  // Both lengths are rounded down by the one answer, 7 to 5 and 13 to 10. The department 1 was not
  // asked for; it comes with area 4.
  EXPECT_EQ(lines(), (std::vector<std::string>{"2025-01-21 10:00 5 4/1 Eins",
                                               "2025-01-21 11:00 10 4/1 Zwei"}));
}

TEST_F(IcalImportTest, OwnPropertiesRestoreAreaDepartmentAndRule) {
  // The ids win over names; the rule's bytes are taken when they agree
  // with its syntax, the syntax when someone edited it by hand.
  const std::string exact = "00ffff0100080100040000000000000000";  // kind 8, p1 1, p2 4, mode 1
  const IcalImportSummary summary = import(
      calendarOf(
          event("own", "DTSTART:20250121T100000\r\nDURATION:PT30M\r\nSUMMARY:Eigen\r\n"
                       "CATEGORIES:Kunde\r\nX-LUMORASK-AREA:4\r\nX-LUMORASK-DEPARTMENT:0\r\n"
                       "X-LUMORASK-RULE:kind=8,p1=1,p2=4,p3=0,mode=1,count=-1\r\n"
                       "X-LUMORASK-RULE-DATA:" + exact + "\r\n") +
          event("edited", "DTSTART:20250122T100000\r\nDURATION:PT30M\r\nSUMMARY:Bearbeitet\r\n"
                          "X-LUMORASK-AREA:3\r\nX-LUMORASK-RULE:kind=2,p1=14,count=3\r\n"
                          "X-LUMORASK-RULE-DATA:" + exact + "\r\n") +
          event("bad", "DTSTART:20250123T100000\r\nDURATION:PT30M\r\nSUMMARY:Kaputt\r\n"
                       "X-LUMORASK-AREA:3\r\nX-LUMORASK-RULE:kind=99\r\n")),
      true, false);
  // An unusable rule refuses its event instead of storing it without the rule, so nothing that was
  // meant to recur is lost silently.
  EXPECT_EQ(summary.stored, 2) << problems(summary);
  EXPECT_EQ(summary.refused, 1);
  EXPECT_NE(problems(summary).find("Wiedervorlage"), std::string::npos) << problems(summary);
  AppointmentList list;
  ASSERT_TRUE(store_->listByDate(list, 0, 2147483647));
  ASSERT_EQ(list.count(), 2);
  const AppointmentRecord& own = list.entries()[0].record;
  EXPECT_EQ(own.area, 4);
  // The file says 0 outright, and that must hold although area 4 brings department 1 when no
  // department is given. A zero is thus a value here, not a missing one.
  EXPECT_EQ(own.department, 0);
  std::uint8_t bytes[RecurrenceRule::kSize];
  own.recurrence.write(bytes);
  char hex[2 * RecurrenceRule::kSize + 1];
  // Each call writes two digits and a terminator, which the next call overwrites; the last one
  // needs the extra byte of the array. Comparing all bytes also catches a change in parts of the
  // rule that the syntax line does not name.
  for (int i = 0; i < RecurrenceRule::kSize; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  EXPECT_EQ(std::string(hex), exact);
  const AppointmentRecord& edited = list.entries()[1].record;
  EXPECT_EQ(edited.area, 3);
  EXPECT_EQ(edited.department, 0);  // the area's department
  // The bytes sent along describe kind 8, so 2 here proves that the edited syntax won over them.
  EXPECT_EQ(edited.recurrence.kind, 2);
  EXPECT_EQ(edited.recurrence.param(1), 14);
  EXPECT_EQ(edited.recurrence.count, 3);
}

TEST_F(IcalImportTest, AnUntimedAppointmentKeepsItsOwnLengthElseTakesTheAreas) {
  // Kunde (3) books 30 minutes, Raum 2 (4) 60; a length that is no valid
  // duration counts as none.
  const IcalImportSummary summary = import(
      calendarOf(event("own", "DTSTART;VALUE=DATE:20250203\r\nSUMMARY:Eigen\r\n"
                              "X-LUMORASK-AREA:3\r\nX-LUMORASK-DURATION:45\r\n") +
                 event("peer", "DTSTART;VALUE=DATE:20250204\r\nSUMMARY:Fremd\r\n"
                               "X-LUMORASK-AREA:4\r\n") +
                 event("odd", "DTSTART;VALUE=DATE:20250205\r\nSUMMARY:Schief\r\n"
                              "X-LUMORASK-AREA:3\r\nX-LUMORASK-DURATION:7\r\n")),
      true, false);
  EXPECT_EQ(summary.stored, 3) << problems(summary);
  AppointmentList list;
  ASSERT_TRUE(store_->listByDate(list, 0, 2147483647));
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.entries()[0].record.duration, 45);
  EXPECT_EQ(list.entries()[1].record.duration, 60);
  // The 7 is dropped, not rounded to 5 or 10 as the DURATION of a timed event would be, so the
  // area's 30 minutes apply.
  EXPECT_EQ(list.entries()[2].record.duration, 30);
  for (const Appointment& a : list.entries()) EXPECT_EQ(a.record.startTime, -1);
}

// Calls readCalendar directly, without a store: the bounds have to hold while reading, before
// anything is booked.
TEST(IcalReading, AHostileFileIsCutToBounds) {
  EventReadOptions options;
  options.until = Calendar::dayNumberOf(31, 12, 2025);
  options.localZone = zoneByName("Europe/Berlin");
  options.maxOccurrences = 50;
  // A series without end, every five minutes: cut at the bound, with a word.
  CalendarReading series = readCalendar(
      calendarOf(event("x", "DTSTART:20250101T000000\r\nDURATION:PT5M\r\n"
                            "RRULE:FREQ=MINUTELY;INTERVAL=5\r\nSUMMARY:Flut\r\n")),
      options);
  // At one occurrence every five minutes, 50 are reached after 250 minutes, still within the first
  // day.
  EXPECT_EQ(series.reading.appointments.size(), 50u);
  // One problem for the whole cut; one for each dropped occurrence would let such a file flood the
  // report instead.
  ASSERT_EQ(series.reading.problems.size(), 1u);
  EXPECT_NE(series.reading.problems[0].text.find("mehr als 50"), std::string::npos);
  // Components nested deeper than any calendar needs refuse their event;
  // the good event behind them is still read.
  std::string deep = "BEGIN:VEVENT\r\nUID:tief\r\n";
  for (int i = 0; i < 40; ++i) deep += "BEGIN:X-IN\r\n";
  // Each BEGIN gets its END, so the depth alone is the reason for the refusal and the reader can
  // find the end of the event again.
  for (int i = 0; i < 40; ++i) deep += "END:X-IN\r\n";
  deep += "END:VEVENT\r\n";
  CalendarReading nested = readCalendar(
      calendarOf(deep + event("g", "DTSTART:20250103T090000\r\nDURATION:PT1H\r\nSUMMARY:Gut\r\n")),
      options);
  // The refused event counts too: this is the number of events seen, not of those that could be
  // used.
  EXPECT_EQ(nested.events, 2);
  ASSERT_EQ(nested.reading.appointments.size(), 1u);
  EXPECT_EQ(nested.reading.appointments[0].uid, "g");
  ASSERT_FALSE(nested.reading.problems.empty());
  // The problem points to the BEGIN:VEVENT of the event, not to the nested line at which the depth
  // was exceeded.
  EXPECT_EQ(nested.reading.problems[0].line, 4);
}

TEST_F(IcalImportTest, TextThatIsNoCalendarIsUnreadable) {
  // Nothing at all, text without any component, and an event that no VCALENDAR encloses. The last
  // shows that a well-formed VEVENT frame is not enough.
  for (const char* text : {"", "hello", "BEGIN:VEVENT\r\nEND:VEVENT\r\n"}) {
    const IcalImportSummary s = import(text);
    EXPECT_TRUE(s.unreadable) << text;
    EXPECT_EQ(s.stored, 0);
  }
}

}  // namespace
