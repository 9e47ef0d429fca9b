// What colleagues enter with other programs survives the sync: their events
// come back from the server byte for byte when nothing changed here and
// keep everything LumoRask does not hold when something did; a series from
// the server gets an override and an exception, read back by another
// client; and a server that names foreign hrefs or serves events that
// cannot be taken stops nothing else.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "common/codepage.h"
#include "sync/servers/sync_fixture.h"
#include "sync/sync_url.h"

namespace {

// Counted from today, so the events lie in the future whenever the tests run, and inside the
// window of about a year that SyncSeriesWindow checks.
std::int32_t quietDay() { return Calendar::todayDayNumber() + 200; }

// Turns a day number into the iCalendar form with leading zeros: 5 January 2027 gives 20270105.
// Eight digits and the null character fit the buffer.
std::string icsDay(std::int32_t day) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
  return buffer;
}

// The text with its folded lines joined, LF line ends and parameters
// unquoted, as a reader sees it (the text comes through XML, which keeps no
// CR; Radicale quotes parameters when it writes an event).
std::string unfolded(std::string text) {
  // The CRs must go first: a fold written as CR, LF, space only becomes the LF and space that the
  // next loop looks for once its CR is out. Plain double quotes vanish everywhere, in values too,
  // so the expected lines must not contain any.
  for (std::size_t at; (at = text.find_first_of("\r\"")) != std::string::npos;) text.erase(at, 1);
  for (std::size_t at; (at = text.find("\n ")) != std::string::npos;) text.erase(at, 2);
  return text;
}

const char kSummary[] =
    "Kaffeekasse 20 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9E\xE2\x80\xA6\xE2\x80\x9C pr\xC3\xBC" "fen";

// Everything of the colleague's event that LumoRask has no field for.
const char* const kForeignLines[] = {
    "DESCRIPTION:Belege im Fach\\, bitte abzeichnen",
    ("LOCATION:Teek\xC3\xBC" "che"),
    "ORGANIZER;CN=Erika Muster:mailto:erika@example.org",
    "ATTENDEE;CN=Max Beispiel;PARTSTAT=NEEDS-ACTION:mailto:max@example.org",
    "ATTACH;FMTTYPE=application/pdf:https://example.org/kasse.pdf",
    "X-KOLLEGE-NOTIZ;X-ART=frei:nicht l\xC3\xB6schen",
    "BEGIN:VALARM",
    "TRIGGER:-PT15M",
};

// Joins the foreign lines into the block that goes inside the colleague's event. BEGIN:VALARM and
// TRIGGER come last in the list, so the alarm's other lines are slipped in before TRIGGER and the
// closing line is added at the end.
std::string colleagueExtras() {
  std::string out;
  for (const char* line : kForeignLines) {
    // Compares contents through a std::string; comparing the two pointers would not compare the
    // text.
    if (std::string(line) == "TRIGGER:-PT15M")
      out += "ACTION:DISPLAY\r\nDESCRIPTION:Erinnerung\r\n";
    out += std::string(line) + "\r\n";
  }
  return out + "END:VALARM\r\n";
}

class SyncColleagues : public SyncFixture {};

TEST_P(SyncColleagues, ColleaguesEventKeepsWhatLumoRaskDoesNotHold) {
  // A fatal failure inside startSmall only leaves that function; the macro makes the test stop as
  // well instead of going on with a half-built setup.
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string href = collection(1) + "kollege.ics";
  // Times are minutes since midnight: 600 is 10:00, and the event lasts 30 minutes. The extra
  // lines are the ones checked again after the edit.
  ASSERT_EQ(put(href, foreignEvent("kollege@example.org", quietDay(), 600, 30, kSummary,
                                   colleagueExtras())).status, 201);
  // The server's own writing of the event, taken before the first sync, is the measure for
  // "untouched", because a server may rewrite what it was sent.
  const RemoteEntry before = remote(1)["kollege@example.org"];

  // Taken in with readable stand-ins, and nothing goes back.
  SyncResult in = sync();
  ASSERT_EQ(in.run.exitCode, 0) << in.run.all();
  EXPECT_EQ(in.json["applied"].size(), 1u) << in.run.out;
  EXPECT_EQ(in.json["sent"].size(), 0u) << in.run.out;
  LocalEntry mine = local()["kollege@example.org"];
  const std::string text = ansiToUtf8(mine.record.textString());
  // The summary has no question mark of its own, so one found here would be the mark of a
  // character lost in the conversion.
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  EXPECT_NE(text.find("20 EUR"), std::string::npos) << text;
  SyncResult idle = sync();
  EXPECT_EQ(idle.run.exitCode, 0) << idle.run.all();
  EXPECT_EQ(idle.json["sent"].size(), 0u) << idle.run.out;
  EXPECT_EQ(idle.json["applied"].size(), 0u) << idle.run.out;
  const RemoteEntry untouched = remote(1)["kollege@example.org"];
  EXPECT_EQ(untouched.ics, before.ics);
  // The ETag is compared besides the text, since it can show a rewrite that left the same bytes.
  EXPECT_EQ(untouched.etag, before.etag);

  // Only the time changed here: only the time changes there.
  ASSERT_EQ(lumo("edit " + std::to_string(mine.recordNumber) + " --time 11:15").exitCode, 0);
  SyncResult out = sync();
  ASSERT_EQ(out.run.exitCode, 0) << out.run.all();
  ASSERT_EQ(out.json["sent"].size(), 1u) << out.run.out;
  // Fetched anew and unfolded, so that folding and quoting by the server cannot hide a line that
  // is still there.
  const std::string after = unfolded(remote(1)["kollege@example.org"].ics);
  for (const char* line : kForeignLines)
    EXPECT_NE(after.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << after;
  EXPECT_NE(after.find(std::string("SUMMARY:") + kSummary + "\n"), std::string::npos) << after;
  // The new time must be there and the old one, 10:00, gone; looking for the new one alone would
  // miss a second event left at the old time.
  EXPECT_NE(after.find(icsDay(quietDay()) + "T111500"), std::string::npos) << after;
  EXPECT_EQ(after.find(icsDay(quietDay()) + "T100000"), std::string::npos) << after;
  expectSettled();
  // 11 * 60 + 15 is 675, the minute of the day for 11:15: settling must not bring the old time
  // back.
  EXPECT_EQ(local()["kollege@example.org"].record.startTime, 11 * 60 + 15);
}

// The series as python3-caldav reads it from the server: one line per
// event, "master EXDATES..." or "override RECURRENCE-ID DTSTART DESCRIPTION".
std::string readBack(const ServerAccount& account, const std::string& href) {
  // EXDATE and RDATE come as a single object when the property stands once and as a list when it
  // is repeated, so the script turns both into lists. A plain date prints with T0000, which is
  // what the all-day tests look for. The word rdate separates the added dates from the excluded
  // ones on the master line.
  const std::string script =
      "import sys, caldav\n"
      "c = caldav.DAVClient(url=sys.argv[1], username=sys.argv[2], password=sys.argv[3])\n"
      "e = caldav.Event(client=c, url=sys.argv[4]).load()\n"
      "for v in e.icalendar_instance.walk('VEVENT'):\n"
      "    if v.get('RECURRENCE-ID') is None:\n"
      "        ex = v.get('EXDATE')\n"
      "        ex = ex if isinstance(ex, list) else ([ex] if ex is not None else [])\n"
      "        days = [d.dt.strftime('%Y%m%dT%H%M') for x in ex for d in x.dts]\n"
      "        rd = v.get('RDATE')\n"
      "        rd = rd if isinstance(rd, list) else ([rd] if rd is not None else [])\n"
      "        more = [d.dt.strftime('%Y%m%dT%H%M') for x in rd for d in x.dts]\n"
      "        print('master', v.get('RRULE').to_ical().decode(), *days, *(['rdate'] + more if more else []))\n"
      "    else:\n"
      "        print('override', v.decoded('RECURRENCE-ID').strftime('%Y%m%dT%H%M'),\n"
      "              v.decoded('DTSTART').strftime('%Y%m%dT%H%M'), v.get('DESCRIPTION'),\n"
      "              v.decoded('DTEND').strftime('%Y%m%d') if v.get('DTEND') else '', v.get('SUMMARY'))\n";
  // Must outlive the Python process, which reads its script from here; pclose below waits for that
  // process before the directory goes.
  TempDir dir;
  const std::string path = dir.path() + "read_back.py";
  // The temporary stream closes at the end of this statement, so the script is on disk before
  // Python starts.
  std::ofstream(path) << script;
  // The distribution's python, which python3-caldav is installed for.
  const std::string python =
      std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
  // Standard error is merged into the output, so a Python traceback shows up in the message of the
  // expectation that fails. The single quotes keep the shell from splitting or expanding the
  // arguments.
  const std::string command = python + " '" + path + "' '" + account.url + "' '" + account.user +
                              "' '" + kTestPassword + "' '" + href + "' 2>&1";
  std::string out;
  // If the command cannot be started the result stays empty, and the callers' searches fail on it.
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  // Lines longer than the buffer arrive in pieces and are joined again by the appending.
  return out;
}

TEST_P(SyncColleagues, SeriesGetsOverrideAndExceptionReadBackByAnotherClient) {
  // Four weekly copies are taken in; the second is moved and the third deleted here. The server
  // must then hold one series with one override and one exception, and a different client library
  // must read it that way.
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string href = collection(1) + "runde.ics";
  ASSERT_EQ(put(href, foreignEvent("runde@example.org", quietDay(), 540, 60, "Teamrunde",
                                   "RRULE:FREQ=WEEKLY;COUNT=4\r\n"
                                   "DESCRIPTION:Protokoll reihum\r\n")).status, 201);
  SyncResult in = sync();
  ASSERT_EQ(in.run.exitCode, 0) << in.run.all();
  ASSERT_EQ(in.json["applied"].size(), 4u) << in.run.out;

  std::vector<LocalEntry> copies;
  // Each copy of the series has a UID made of the series' UID, a # and its own key, so the prefix
  // with # picks out these copies alone.
  for (const auto& [uid, e] : local())
    if (uid.rfind("runde@example.org#", 0) == 0) copies.push_back(e);
  ASSERT_EQ(copies.size(), 4u);
  // Only after sorting by date is copies[1] the second week and copies[2] the third.
  std::sort(copies.begin(), copies.end(),
            [](const LocalEntry& a, const LocalEntry& b) { return a.record.date < b.record.date; });
  ASSERT_EQ(lumo("edit " + std::to_string(copies[1].recordNumber) + " --time 10:30").exitCode, 0);
  ASSERT_EQ(lumo("delete " + std::to_string(copies[2].recordNumber)).exitCode, 0);
  SyncResult out = sync();
  ASSERT_EQ(out.run.exitCode, 0) << out.run.all();
  // Two changes are counted although both go into the same resource on the server.
  EXPECT_EQ(out.json["sent"].size(), 2u) << out.run.out;

  const std::string seen = readBack(account_, href);
  // The deleted third week is 14 days after the start, and the exception names its original time,
  // 9:00.
  EXPECT_NE(seen.find("master FREQ=WEEKLY;COUNT=4 " + icsDay(quietDay() + 14) + "T0900"),
            std::string::npos) << seen;
  // The override keeps the original 9:00 as its identity and carries the new 10:30 as its start.
  // It also has the description, which was never edited here and must come over from the series.
  EXPECT_NE(seen.find("override " + icsDay(quietDay() + 7) + "T0900 " + icsDay(quietDay() + 7) +
                      "T1030 Protokoll reihum"), std::string::npos) << seen;

  expectSettled();
  std::vector<std::int16_t> times;
  for (const auto& [uid, e] : local())
    if (uid.rfind("runde@example.org#", 0) == 0) times.push_back(e.record.startTime);
  EXPECT_EQ(times.size(), 3u);
  // 630 is 10:30: of the three copies left, just the moved one has that time.
  EXPECT_EQ(std::count(times.begin(), times.end(), 630), 1);
}

// A sync with nothing to do on either side costs one request and writes
// nothing; a change on the server costs its collection's requests only.
TEST_P(SyncColleagues, AnIdleSyncAsksOnceAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  ASSERT_EQ(sync().run.exitCode, 0);  // takes the tokens after its own sends
  std::vector<std::string> asked;
  // Notes the method and path of each request and passes it on unchanged, so the sync still talks
  // to the real server while its requests are counted.
  serverFilter_ = [&](const HttpRequest& r,
                      const std::function<HttpResponse(const HttpRequest&)>& real) {
    asked.push_back(r.method + " " + pathOf(r.url));
    return real(r);
  };
  const std::string state = dir_.path() + "LUMOSYNC.DAT";
  // An unchanged write time shows that the state file was not even rewritten with the same
  // contents.
  const auto before = std::filesystem::last_write_time(state);
  const SyncReport idle = syncInProcess(nullptr);
  EXPECT_TRUE(idle.completed);
  EXPECT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_TRUE(std::filesystem::last_write_time(state) == before);

  ASSERT_EQ(put(collection(4) + "neu.ics",
                foreignEvent("neu@example.org", quietDay(), 600, 30, "Neu")).status, 201);
  // Drops what was noted so far, so the checks below judge the second run alone.
  asked.clear();
  const SyncReport one = syncInProcess(nullptr);
  EXPECT_EQ(one.applied.size(), 1u);
  // PROPFIND may go to other paths, as the way to find out which collection changed; any other
  // request must be for collection 4, where the new event lies.
  for (const std::string& request : asked)
    EXPECT_TRUE(request.rfind("PROPFIND", 0) == 0 ||
                request.find(pathOf(collection(4))) != std::string::npos)
        << request;
  // The filter refers to the local list of requests, so it is taken out before that list goes.
  serverFilter_ = nullptr;
}

TEST_P(SyncColleagues, OneDayOfAMultiDayEventGoesOutAsAnOccurrence) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string href = collection(1) + "messe.ics";
  // DTEND is exclusive: a start on day 0 and an end on day 3 make three all-day days.
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\n"
      "BEGIN:VEVENT\r\nUID:messe@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
      "DTSTART;VALUE=DATE:" + icsDay(quietDay()) + "\r\nDTEND;VALUE=DATE:" +
      icsDay(quietDay() + 3) + "\r\nSUMMARY:Messe\r\nDESCRIPTION:Stand 4\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  ASSERT_EQ(put(href, ics).status, 201);
  SyncResult in = sync();
  ASSERT_EQ(in.run.exitCode, 0) << in.run.all();
  std::vector<LocalEntry> days;
  for (const auto& [uid, e] : local())
    if (uid.rfind("messe@example.org", 0) == 0) days.push_back(e);
  ASSERT_EQ(days.size(), 3u);
  std::sort(days.begin(), days.end(),
            [](const LocalEntry& a, const LocalEntry& b) { return a.record.date < b.record.date; });
  // The middle day is deleted, which a shorter event could not express.
  ASSERT_EQ(lumo("delete " + std::to_string(days[1].recordNumber)).exitCode, 0);
  SyncResult out = sync();
  ASSERT_EQ(out.run.exitCode, 0) << out.run.all();
  EXPECT_EQ(out.json["sent"].size(), 1u) << out.run.out;
  const std::string seen = readBack(account_, href);
  // The event has become a daily series of three with the middle day, one after the start, as its
  // exception. It prints as T0000 because the dates carry no time.
  EXPECT_NE(seen.find("master FREQ=DAILY;COUNT=3 " + icsDay(quietDay() + 1) + "T0000"),
            std::string::npos) << seen;
  EXPECT_NE(unfolded(remote(1)["messe@example.org"].ics).find("DESCRIPTION:Stand 4\n"),
            std::string::npos);
  expectSettled();
  int left = 0;
  // The comparison adds 1 for each copy of the event, 0 for other entries.
  for (const auto& [uid, e] : local()) left += uid.rfind("messe@example.org", 0) == 0;
  EXPECT_EQ(left, 2);
}

// A series whose occurrences span several all-day days: one day's copy
// changed or deleted here goes out as that day's own override or
// exception, and never takes the occurrence's other days with it.
TEST_P(SyncColleagues, OneDayOfAMultiDayOccurrenceGoesOutOnItsOwn) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string href = collection(1) + "tagung.ics";
  // Offsets from this day are used throughout: the three weeks cover days 0 to 2, 7 to 9 and 14 to
  // 16.
  const std::int32_t first = quietDay();
  ASSERT_EQ(put(href,
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\n"
                "BEGIN:VEVENT\r\nUID:tagung@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART;VALUE=DATE:" + icsDay(first) + "\r\nDTEND;VALUE=DATE:" +
                    icsDay(first + 3) + "\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Tagung\r\n"
                    "DESCRIPTION:Saal B\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n").status,
            201);
  SyncResult in = sync();
  ASSERT_EQ(in.run.exitCode, 0) << in.run.all();
  std::vector<LocalEntry> days;
  for (const auto& [uid, e] : local())
    if (uid.rfind("tagung@example.org#", 0) == 0) days.push_back(e);
  // Three weekly occurrences of three days each give nine copies, one a day.
  ASSERT_EQ(days.size(), 9u) << in.run.out;
  std::sort(days.begin(), days.end(),
            [](const LocalEntry& a, const LocalEntry& b) { return a.record.date < b.record.date; });
  // The first day of the second week's occurrence renamed, the middle day
  // of the third week's deleted.
  ASSERT_EQ(lumo("edit " + std::to_string(days[3].recordNumber) + " --text Vorabend").exitCode, 0);
  ASSERT_EQ(lumo("delete " + std::to_string(days[7].recordNumber)).exitCode, 0);
  SyncResult out = sync();
  ASSERT_EQ(out.run.exitCode, 0) << out.run.all();
  EXPECT_EQ(out.json["sent"].size(), 2u) << out.run.out;
  EXPECT_EQ(out.json["refusals"].size(), 0u) << out.run.out;

  const std::string seen = readBack(account_, href);
  const auto day = [&](int d) { return icsDay(first + d) + "T0000"; };
  // The series with the deleted day as its exception and the later days
  // of the two split weeks as dates of their own.
  const std::size_t at = seen.find("master FREQ=WEEKLY;COUNT=3 " + day(15) + " rdate ");
  ASSERT_NE(at, std::string::npos) << seen;
  // Cut to the master's own line; otherwise the dates on the override lines would satisfy the
  // search below.
  const std::string master = seen.substr(at, seen.find('\n', at) - at);
  // The rule itself yields days 7 and 14, the starts of the two weeks. The days after them have to
  // be added as dates of their own.
  for (int d : {8, 9, 15, 16}) EXPECT_NE(master.find(" " + day(d)), std::string::npos) << master;
  // The renamed day is one day long now, from day 7 to the exclusive end on day 8, and has kept
  // the description.
  EXPECT_NE(seen.find("override " + day(7) + " " + day(7) + " Saal B " + icsDay(first + 8) +
                      " Vorabend"),
            std::string::npos) << seen;
  // The days not touched here get one-day overrides too, with the old summary, because their
  // occurrence of three days no longer exists as a whole.
  for (int d : {8, 9, 14, 16})
    EXPECT_NE(seen.find("override " + day(d) + " " + day(d) + " Saal B " + icsDay(first + d + 1) +
                        " Tagung"),
              std::string::npos) << d << "\n" << seen;
  EXPECT_EQ(seen.find("override " + day(15)), std::string::npos) << seen;
  EXPECT_NE(unfolded(remote(1)["tagung@example.org"].ics).find("DTEND;VALUE=DATE:" +
                                                              icsDay(first + 3) + "\n"),
            std::string::npos) << "the other weeks keep their three days";

  expectSettled();
  std::map<std::int32_t, std::string> here;
  for (const auto& [uid, e] : local())
    if (uid.rfind("tagung@example.org#", 0) == 0) here[e.record.date] = e.record.textString();
  // Nine copies less the deleted one. This is checked before the lookups below, since operator[]
  // would add an empty entry for a missing day.
  ASSERT_EQ(here.size(), 8u);
  for (int d : {0, 1, 2, 8, 9, 14, 16}) EXPECT_EQ(here[days[0].record.date + d], "Tagung") << d;
  EXPECT_EQ(here[days[0].record.date + 7], "Vorabend");
  // Uses count because operator[] would create the very entry that must not be there.
  EXPECT_FALSE(here.count(days[0].record.date + 15));
}

// Runs each test once per server, with the server's name as the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, SyncColleagues,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

// A server that names what is not in the collection, and serves one event
// too large and one unreadable: those are refused or skipped, named at
// every run, and everything else goes both ways.
class SyncMisbehavingServer : public SyncFixture {};

TEST_P(SyncMisbehavingServer, ForeignHrefsAreRefusedAndBadEventsSkippedUntilReadable) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string path = pathOf(collection(1));
  // The start with its date occurs in one event only, so the filter below can spoil that event and
  // leave the others readable.
  const std::string brokenStart = "DTSTART:" + icsDay(quietDay() + 50);
  ASSERT_EQ(put(collection(1) + "kaputt.ics",
                foreignEvent("kaputt@example.org", quietDay() + 50, 600, 30, "Kaputt")).status, 201);
  ASSERT_EQ(put(collection(1) + "gross.ics",
                foreignEvent("gross@example.org", quietDay() + 51, 600, 30, "GROSS-EVENT")).status, 201);
  // A real event over the size limit: a photo of 4.5 MB attached.
  std::string photo = "ATTACH;ENCODING=BASE64;VALUE=BINARY;FMTTYPE=image/jpeg:";
  photo.append(4500000, 'A');
  // Folds the long line. A break adds three characters, CR, LF and a space: the first goes in at
  // 75, the next at 151, which leaves 74 characters with the leading space between them, within
  // iCalendar's limit of 75.
  for (std::size_t at = 75; at < photo.size(); at += 76) photo.insert(at, "\r\n ");
  ASSERT_EQ(put(collection(1) + "anhang.ics",
                foreignEvent("anhang@example.org", quietDay() + 53, 600, 30, "Foto",
                             photo + "\r\n")).status / 100, 2);
  ASSERT_EQ(put(collection(3) + "gut.ics",
                foreignEvent("gut@example.org", quietDay() + 52, 600, 30, "Gut")).status, 201);
  // Local changes for another collection, which have to reach the server although collection 1
  // causes trouble.
  for (const auto& [uid, e] : local()) {
    if (e.record.area != 2) continue;
    ASSERT_EQ(lumo("edit " + std::to_string(e.recordNumber) + " --text Verlegt").exitCode, 0);
  }

  // Four ways to point outside the collection: another path, a parent step, the same step
  // percent-encoded, and another host. Each contains "secret", the word by which the filter spots
  // a request for one of them.
  const std::vector<std::string> foreign = {"/elsewhere/secret.ics", path + "../secret-2.ics",
                                            path + "%2E%2E/secret-3.ics",
                                            "http://192.0.2.7:8080" + path + "secret-4.ics"};
  bool misbehave = true;
  std::string outsideAsked;
  serverFilter_ = [&](const HttpRequest& r,
                      const std::function<HttpResponse(const HttpRequest&)>& real) {
    // The body is searched too, because a REPORT can name the hrefs it wants there instead of in
    // the URL. This happens before the request is passed on, so even one that fails is noted.
    if (r.url.find("secret") != std::string::npos || r.body.find("secret") != std::string::npos)
      outsideAsked += r.method + " " + r.url + "\n";
    HttpResponse answer = real(r);
    if (!misbehave || r.method != "REPORT") return answer;
    // Only the listing of changes in collection 1 gets the foreign entries.
    if (r.body.find("sync-collection") != std::string::npos && pathOf(r.url) == path) {
      std::string more;
      for (const std::string& h : foreign)
        more += "<response xmlns=\"DAV:\"><href>" + h +
                "</href><propstat><prop><getetag>\"x\"</getetag></prop>"
                "<status>HTTP/1.1 200 OK</status></propstat></response>";
      // The last closing tag is that of the root element, so the entries become its last children.
      // Each one declares the DAV: namespace itself and so does not depend on the prefixes the
      // server uses.
      answer.body.insert(answer.body.rfind("</"), more);
    }
    // The whole answer is replaced by the error, together with other events it may hold, so the
    // sync has to get at those without the large one.
    if (answer.body.find("GROSS-EVENT") != std::string::npos) {
      HttpResponse tooLarge;
      tooLarge.error = TransportError::tooLarge;
      tooLarge.errorText = "Die Antwort des Servers ist zu gro\xC3\x9F.";
      return tooLarge;
    }
    // Overwrites the seven letters of DTSTART, which leaves the event without a start. The changed
    // text no longer matches, so the loop ends.
    for (std::size_t at; (at = answer.body.find(brokenStart)) != std::string::npos;)
      answer.body.replace(at, 7, "XSTART");
    return answer;
  };
  auto refusals = [](const SyncReport& r) {
    std::string all;
    for (const std::string& t : r.refusals) all += t + "\n";
    return all;
  };

  const SyncReport first = syncInProcess(nullptr);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(first.errors.empty()) << first.errors.front();
  const std::string said = refusals(first);
  for (const std::string& h : foreign)
    EXPECT_NE(said.find(h), std::string::npos) << h << "\n" << said;
  EXPECT_NE(said.find(path + "kaputt.ics"), std::string::npos) << said;
  EXPECT_NE(said.find(path + "gross.ics"), std::string::npos) << said;
  EXPECT_NE(said.find(path + "anhang.ics"), std::string::npos) << said;
  EXPECT_NE(said.find("4 MB"), std::string::npos) << said;
  EXPECT_NE(said.find("Besprechungsraum"), std::string::npos) << said;
  // Naming the foreign hrefs as refused is not enough: no request may have mentioned one of them.
  EXPECT_EQ(outsideAsked, "");
  std::map<std::string, LocalEntry> here = local();
  EXPECT_TRUE(here.count("gut@example.org"));
  EXPECT_FALSE(here.count("kaputt@example.org"));
  EXPECT_FALSE(here.count("gross@example.org"));
  // The edits of area 2 arrived in spite of the refusals in collection 1.
  for (const auto& [uid, e] : remote(2)) EXPECT_EQ(e.summary, "Verlegt");

  // Still named at the next run (refusals give exit 2 in lumo sync).
  const SyncReport second = syncInProcess(nullptr);
  // The bad events must not be ticked off as done after the first run, or they would neither be
  // named again nor come in once they are readable.
  EXPECT_NE(refusals(second).find(path + "kaputt.ics"), std::string::npos) << refusals(second);
  EXPECT_NE(refusals(second).find(path + "gross.ics"), std::string::npos) << refusals(second);
  EXPECT_NE(refusals(second).find(path + "anhang.ics"), std::string::npos) << refusals(second);
  EXPECT_EQ(outsideAsked, "");

  // Readable again: both come in; the large one, deleted there, is no
  // longer named.
  ASSERT_EQ(remove(collection(1) + "anhang.ics").status / 100, 2);
  // The filter holds this flag by reference, so it passes answers through unchanged from here on.
  misbehave = false;
  SyncResult mended = sync();
  EXPECT_EQ(mended.run.exitCode, 0) << mended.run.all();
  here = local();
  EXPECT_TRUE(here.count("kaputt@example.org"));
  EXPECT_TRUE(here.count("gross@example.org"));
  // The filter refers to locals of this test and must not outlive them.
  serverFilter_ = nullptr;
  expectSettled();
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncMisbehavingServer, ::testing::Values(ServerKind::radicale),
                         [](const auto& info) { return std::string(serverName(info.param)); });

// A dry run says what a sync would do and leaves every file as it was,
// its time included.
class SyncDryRun : public SyncFixture {};

TEST_P(SyncDryRun, ChangesNoFileAndNoFilesTime) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  ASSERT_EQ(put(collection(1) + "neu.ics",
                foreignEvent("neu@example.org", quietDay(), 600, 30, "Neu")).status, 201);
  // One change on each side is pending before the dry run: the new event on the server and this
  // edit, so both directions have something to report.
  for (const auto& [uid, e] : local()) {
    if (e.record.area != 2) continue;
    ASSERT_EQ(lumo("edit " + std::to_string(e.recordNumber) + " --text Anders").exitCode, 0);
  }
  // Takes name, size and last write time of each entry in the program directory; the time also
  // reveals a rewrite with the same contents.
  auto files = [&] {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      out[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    return out;
  };
  const auto before = files();
  SyncResult dry = sync("--dry-run");
  EXPECT_EQ(dry.run.exitCode, 0) << dry.run.all();
  // The dry run must report the pending change of each side, so an untouched directory cannot come
  // from a run that found nothing to do.
  EXPECT_EQ(dry.json["sent"].size(), 1u) << dry.run.out;
  EXPECT_EQ(dry.json["applied"].size(), 1u) << dry.run.out;
  const auto after = files();
  for (const auto& [name, state] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name).first, state.first) << name;
    EXPECT_TRUE(after.at(name).second == state.second) << name;
  }
  // The loop finds files that are missing or changed; equal counts then rule out an additional
  // one.
  EXPECT_EQ(after.size(), before.size());
  expectSettled();
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncDryRun, ::testing::Values(ServerKind::radicale),
                         [](const auto& info) { return std::string(serverName(info.param)); });

// An open-ended series from the server comes over the window around today
// that the import uses, not as its oldest occurrences.
class SyncSeriesWindow : public SyncFixture {};

TEST_P(SyncSeriesWindow, OpenEndedSeriesCoversTheWindowFromToday) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  // Starts years before today and has neither COUNT nor UNTIL. An import that took the oldest
  // occurrences first would fill up with days from 2022.
  const std::int32_t start = Calendar::dayNumberOf(3, 1, 2022);
  ASSERT_EQ(put(collection(5) + "taeglich.ics",
                foreignEvent("taeglich@example.org", start, 5 * 60, 5, "Rundgang",
                             "RRULE:FREQ=DAILY\r\n")).status, 201);
  SyncResult in = sync();
  EXPECT_EQ(in.run.exitCode, 0) << in.run.all();
  std::int32_t first = 0, last = 0;
  int copies = 0;
  for (const auto& [uid, e] : local()) {
    if (uid.rfind("taeglich@example.org#", 0) != 0) continue;
    ++copies;
    // 0 stands for "none seen yet". If no copy came in at all, it stays 0 and the comparison with
    // today fails.
    first = first ? std::min(first, e.record.date) : e.record.date;
    last = std::max(last, e.record.date);
  }
  const std::int32_t today = Calendar::todayDayNumber();
  EXPECT_GE(first, today);
  EXPECT_GE(last, today + 360);
  // One copy a day over about a year; more would mean that the window has no upper end or that
  // days came in twice.
  EXPECT_LE(copies, 367);
  expectSettled();
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncSeriesWindow, ::testing::Values(ServerKind::radicale),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace

