/*
 * Exercises the functions that edit a server's iCalendar text, by searching their output for exact
 * lines. A patch takes the server's text, LumoRask's own version of the event, an occurrence key
 * (empty for the whole event) and flags for what changed. Several tests feed the output of one
 * call into the next, as an event goes through a number of changes. Lines foreign to LumoRask must
 * come out unchanged in the events made from the original.
 */
#include "sync/event_patch.h"

#include <gtest/gtest.h>

namespace {

// A weekly series of four from 5 January 2027 at 9:00. The alarm has a DESCRIPTION and a DURATION
// of its own, so a patch that replaced lines by name without regard to nesting would damage it.
const char kServer[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\n"
    "BEGIN:VEVENT\r\nUID:k@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART:20270105T090000\r\nDURATION:PT60M\r\nSUMMARY:Teamrunde\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=4\r\n"
    "DESCRIPTION:Lange Beschreibung\\, die ein anderes Programm\r\n  gefaltet hat\r\n"
    "ATTENDEE;CN=\"Max\";X-EIGEN=1:mailto:max@example.org\r\nX-FREMD:bleibt\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Erinnerung\r\nTRIGGER:-PT15M\r\n"
    "DURATION:PT5M\r\nREPEAT:1\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The local version of the second occurrence, moved from 9:00 to 10:30; the part of the UID after
// # is its original start. Duration, summary and category differ from the server's text too, so a
// test can tell whether an unflagged field slipped through.
const char kOurs[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//LumoRask//DE\r\n"
    "BEGIN:VEVENT\r\nUID:k@example.org#20270112T090000\r\nDTSTAMP:20270101T000000Z\r\n"
    "DTSTART:20270112T103000\r\nDURATION:PT45M\r\nSUMMARY:Teamrunde neu\r\n"
    "CATEGORIES:Verwaltung\r\nX-LUMORASK-AREA:1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The foreign lines, each once and unchanged, in `text`.
void expectForeignKept(const std::string& text, int events) {
  for (const char* line :
       {"DESCRIPTION:Lange Beschreibung\\, die ein anderes Programm\r\n  gefaltet hat\r\n",
        "ATTENDEE;CN=\"Max\";X-EIGEN=1:mailto:max@example.org\r\n", "X-FREMD:bleibt\r\n",
        "TRIGGER:-PT15M\r\nDURATION:PT5M\r\n"}) {
    std::size_t count = 0;
    // Searches on from one past the last hit. A single event must give 1, a series with one
    // override 2, since the override carries its own copy of these lines.
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
      ++count;
    EXPECT_EQ(count, static_cast<std::size_t>(events)) << line << "\n" << text;
  }
}

TEST(EventPatch, ReplacesOnlyWhatChangedAndKeepsTheRestByteForByte) {
  EventChange times;
  // Only the times are flagged: summary and category must stay as the server has them, though
  // kOurs brings others. The area line is added all the same, and DTSTAMP stays the server's.
  times.times = true;
  std::string out;
  ASSERT_TRUE(patchEvent(kServer, kOurs, "", times, &out));
  EXPECT_NE(out.find("DTSTART:20270112T103000\r\nDURATION:PT45M\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("DTSTART:20270105T090000"), std::string::npos) << out;
  EXPECT_NE(out.find("SUMMARY:Teamrunde\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Teamrunde neu"), std::string::npos) << out;
  EXPECT_EQ(out.find("CATEGORIES"), std::string::npos) << out;
  EXPECT_NE(out.find("RRULE:FREQ=WEEKLY;COUNT=4\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("X-LUMORASK-AREA:1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DTSTAMP:20240101T000000Z\r\n"), std::string::npos) << out;
  expectForeignKept(out, 1);

  EventChange text;
  text.summary = true;
  // Starts from kServer again, so the 9:00 start shows that unflagged times stay.
  ASSERT_TRUE(patchEvent(kServer, kOurs, "", text, &out));
  EXPECT_NE(out.find("SUMMARY:Teamrunde neu\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DTSTART:20270105T090000\r\n"), std::string::npos) << out;
  expectForeignKept(out, 1);
}

TEST(EventPatch, OneCopyOfASeriesBecomesAnOverrideAndADeletionAnExdate) {
  EventChange times;
  times.times = true;
  std::string once;
  // The key is the occurrence's original start, not its new one: RECURRENCE-ID says 9:00 while the
  // override's DTSTART says 10:30.
  ASSERT_TRUE(patchEvent(kServer, kOurs, "20270112T090000", times, &once));
  EXPECT_NE(once.find("RECURRENCE-ID:20270112T090000\r\n"), std::string::npos) << once;
  EXPECT_NE(once.find("DTSTART:20270105T090000\r\n"), std::string::npos) << once;
  EXPECT_NE(once.find("DTSTART:20270112T103000\r\n"), std::string::npos) << once;
  // Equal first and last positions mean that RRULE does not stand in a second place.
  EXPECT_EQ(once.find("RRULE"), once.rfind("RRULE")) << "the override has no rule\n" << once;
  expectForeignKept(once, 2);

  // The override changed again: the same override, not a second one.
  std::string twice;
  ASSERT_TRUE(patchEvent(once, kOurs, "20270112T090000", times, &twice));
  EXPECT_EQ(twice.find("RECURRENCE-ID"), twice.rfind("RECURRENCE-ID")) << twice;

  // Deleted here: an exception, and the override goes.
  std::string gone;
  ASSERT_TRUE(excludeOccurrence(twice, "20270112T090000", &gone));
  EXPECT_NE(gone.find("EXDATE:20270112T090000\r\n"), std::string::npos) << gone;
  EXPECT_EQ(gone.find("RECURRENCE-ID"), std::string::npos) << gone;
  expectForeignKept(gone, 1);

  std::string day;
  // A key without a time gives an EXDATE of type DATE, even though this series is timed.
  ASSERT_TRUE(excludeOccurrence(kServer, "20270112", &day));
  EXPECT_NE(day.find("EXDATE;VALUE=DATE:20270112\r\n"), std::string::npos) << day;
  // A later day of a multi-day event has no occurrence of its own.
  EXPECT_FALSE(excludeOccurrence(kServer, "20270112+1", &day));
  // Without a VEVENT there is nothing to patch.
  EXPECT_FALSE(patchEvent("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", kOurs, "", times, &day));
}

TEST(EventPatch, AMultiDayEventBecomesTheDailySeriesOfItsDays) {
  // P1W from 1 March covers the seven days 1 to 7 March.
  const std::string event =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:m\r\nDTSTART;VALUE=DATE:20270301\r\n"
      "DURATION:P1W\r\nX-FREMD:bleibt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  std::string series;
  std::int32_t first = 0;
  int days = 0;
  ASSERT_TRUE(asDailySeries(event, &series, &first, &days));
  EXPECT_EQ(days, 7);
  EXPECT_EQ(dayKey(first), "20270301");
  EXPECT_NE(series.find("DTSTART;VALUE=DATE:20270301\r\nRRULE:FREQ=DAILY;COUNT=7\r\n"),
            std::string::npos) << series;
  EXPECT_NE(series.find("DURATION:P1D\r\n"), std::string::npos) << series;
  EXPECT_NE(series.find("X-FREMD:bleibt\r\n"), std::string::npos) << series;
  std::string out;
  // 1 March plus 2 days is 3 March, the date expected in EXDATE.
  ASSERT_TRUE(excludeOccurrence(series, dayKey(first + 2), &out));
  EXPECT_NE(out.find("EXDATE;VALUE=DATE:20270303\r\n"), std::string::npos) << out;
  // A timed event, a series already, a single day: not such an event.
  EXPECT_FALSE(asDailySeries(kServer, &out, &first, &days));
  // DTEND is exclusive: from 1 to 2 March is the single day 1 March.
  EXPECT_FALSE(asDailySeries(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270301\r\n"
      "DTEND;VALUE=DATE:20270302\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      &out, &first, &days));
}

TEST(EventPatch, AMultiDayOccurrenceOfASeriesSplitsIntoItsDays) {
  // Occurrences of two days each, starting on 1, 8 and 15 March; DTEND names the first day after.
  // The override replaces the one of 8 March and covers 8 and 9 March.
  const std::string series =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:t\r\nDTSTART;VALUE=DATE:20270301\r\n"
      "DTEND;VALUE=DATE:20270303\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Tagung\r\n"
      "X-FREMD:bleibt\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID;VALUE=DATE:20270308\r\n"
      "DTSTART;VALUE=DATE:20270308\r\nDTEND;VALUE=DATE:20270310\r\nSUMMARY:Verlegt\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  std::string out;
  // The second week has an override: each day is made from it.
  ASSERT_TRUE(splitOccurrenceIntoDays(series, "20270308", 2, &out));
  EXPECT_NE(out.find("RRULE:FREQ=WEEKLY;COUNT=3\r\n"), std::string::npos) << out;
  // The weekly rule yields 8 March but not 9 March, so the second day needs an RDATE to be an
  // occurrence that an override can refer to.
  EXPECT_NE(out.find("BEGIN:VEVENT\r\nRDATE;VALUE=DATE:20270309\r\nUID:t\r\n"), std::string::npos)
      << out;
  for (const char* day : {"20270308", "20270309"}) {
    const std::string head = std::string("RECURRENCE-ID;VALUE=DATE:") + day +
                             "\r\nDTSTART;VALUE=DATE:" + day + "\r\nDTEND;VALUE=DATE:";
    const std::size_t at = out.find(head);
    ASSERT_NE(at, std::string::npos) << day << "\n" << out;
    // The eight characters after the head are the end date: 9 March for the day ending in 8,
    // otherwise 10 March.
    EXPECT_EQ(out.compare(at + head.size(), 8, day[7] == '8' ? "20270309" : "20270310"), 0);
    EXPECT_NE(out.find("SUMMARY:Verlegt\r\nBEGIN:VALARM", at), std::string::npos) << out;
  }
  // The new override for 9 March ends on 10 March as well, so the old one is told apart by SUMMARY
  // following DTEND directly.
  EXPECT_EQ(out.find("DTEND;VALUE=DATE:20270310\r\nSUMMARY"), std::string::npos)
      << "the old two-day override is gone";
  // The first week from the series' event, its X- line kept.
  ASSERT_TRUE(splitOccurrenceIntoDays(series, "20270301", 2, &out));
  EXPECT_NE(out.find("DTSTART;VALUE=DATE:20270302\r\nDTEND;VALUE=DATE:20270303\r\n"
                     "UID:t\r\nSUMMARY:Tagung\r\nX-FREMD:bleibt\r\n"),
            std::string::npos) << out;
  std::string twice;
  // A day that is an occurrence already, a key that is no day: refused.
  EXPECT_FALSE(splitOccurrenceIntoDays(out, "20270301", 2, &twice));
  EXPECT_FALSE(splitOccurrenceIntoDays(series, "20270301T090000", 2, &twice));
  // A length of one day leaves nothing to split.
  EXPECT_FALSE(splitOccurrenceIntoDays(series, "20270301", 1, &twice));
}

}  // namespace
