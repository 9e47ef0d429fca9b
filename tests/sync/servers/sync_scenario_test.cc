// The sync of a demo store against each real server, step by step: the
// first sync, a sync with nothing to do, changes made by another client,
// local changes, a clash and a change on both sides.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "common/codepage.h"
#include "sync/servers/sync_fixture.h"
#include "sync/sync_engine.h"
#include "sync/sync_url.h"

namespace {

// Far beyond the demo's appointments, so nothing clashes there.
std::int32_t quietDay() { return Calendar::todayDayNumber() + 200; }

int count(const std::map<std::int16_t, int>& perArea) {
  int n = 0;
  for (const auto& [area, c] : perArea) n += c;
  return n;
}

std::string textOf(const LocalEntry& e) { return ansiToUtf8(e.record.textString()); }

// A synchronised timed appointment of `area`.
const LocalEntry* timedOf(const std::map<std::string, LocalEntry>& entries, std::int16_t area) {
  for (const auto& [uid, e] : entries)
    if (e.record.area == area && e.record.startTime >= 0 && e.record.recurrence.isEmpty())
      return &e;
  return nullptr;
}

class SyncScenario : public SyncFixture {};

TEST_P(SyncScenario, BothSidesFollowEachOther) {
  // --- first sync: one collection per area with every appointment ---------
  SyncResult first = sync();
  ASSERT_EQ(first.run.exitCode, 0) << first.run.all();
  EXPECT_EQ(first.json["created"].size(), 6u);
  std::map<std::string, LocalEntry> here = local();
  std::map<std::int16_t, int> perArea;
  for (const auto& [uid, e] : here) ++perArea[e.record.area];
  EXPECT_EQ(first.json["sent"].size(), here.size());
  for (std::int16_t area = 1; area <= 6; ++area)
    EXPECT_EQ(static_cast<int>(remote(area).size()), perArea[area]) << "area " << area;
  EXPECT_GT(count(perArea), 100);
  expectSameOnBothSides();

  // --- nothing changed: nothing sent, nothing applied ----------------------
  SyncResult idle = sync();
  EXPECT_EQ(idle.run.exitCode, 0) << idle.run.all();
  EXPECT_EQ(idle.json["sent"].size(), 0u);
  EXPECT_EQ(idle.json["applied"].size(), 0u);
  EXPECT_EQ(idle.json["created"].size(), 0u);

  // --- another client adds, changes and deletes ----------------------------
  const std::string href = collection(1) + "fremd-1.ics";
  ASSERT_EQ(put(href, foreignEvent("fremd-1@example.org", quietDay(), 600, 30, "Von drau\xC3\x9F" "en")).status, 201);
  SyncResult added = sync();
  EXPECT_EQ(added.run.exitCode, 0) << added.run.all();
  ASSERT_EQ(added.json["applied"].size(), 1u);
  const LumoRun listed = lumo("list --all");
  EXPECT_NE(listed.out.find("Von drau\xC3\x9F" "en"), std::string::npos) << listed.out;
  here = local();
  ASSERT_TRUE(here.count("fremd-1@example.org"));
  EXPECT_EQ(here["fremd-1@example.org"].record.startTime, 600);
  EXPECT_EQ(here["fremd-1@example.org"].record.duration, 30);
  EXPECT_EQ(here["fremd-1@example.org"].record.area, 1);

  const std::string etag = remote(1)["fremd-1@example.org"].etag;
  ASSERT_EQ(put(href, foreignEvent("fremd-1@example.org", quietDay(), 660, 45, "Verlegt"), etag).status / 100, 2);
  SyncResult changed = sync();
  EXPECT_EQ(changed.run.exitCode, 0) << changed.run.all();
  here = local();
  EXPECT_EQ(textOf(here["fremd-1@example.org"]), "Verlegt");
  EXPECT_EQ(here["fremd-1@example.org"].record.startTime, 660);
  EXPECT_EQ(here["fremd-1@example.org"].record.duration, 45);
  EXPECT_EQ(changed.json["sent"].size(), 0u) << "the applied change went back";

  ASSERT_EQ(remove(href).status / 100, 2);
  SyncResult deleted = sync();
  EXPECT_EQ(deleted.run.exitCode, 0) << deleted.run.all();
  here = local();
  EXPECT_FALSE(here.count("fremd-1@example.org"));
  EXPECT_EQ(lumo("list --all").out.find("Verlegt"), std::string::npos);

  // --- local add, change and delete reach the server -----------------------
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(quietDay() + 1, d, m, y);
  const std::string date = std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
  const LumoRun added2 = lumo("add --date " + date + " --time 9:00 --area 2 --text 'Neu hier'");
  ASSERT_EQ(added2.exitCode, 0) << added2.all();
  here = local();
  const LocalEntry* toChange = timedOf(here, 3);
  const LocalEntry* toDelete = timedOf(here, 4);
  ASSERT_TRUE(toChange && toDelete);
  const std::string changedUid = toChange->uid, deletedUid = toDelete->uid;
  ASSERT_EQ(lumo("edit " + std::to_string(toChange->recordNumber) + " --text 'Hier ge\xC3\xA4ndert'").exitCode, 0);
  ASSERT_EQ(lumo("delete " + std::to_string(toDelete->recordNumber)).exitCode, 0);
  // A dry run tells what would go and changes nothing on either side.
  SyncResult dry = sync("--dry-run");
  EXPECT_EQ(dry.run.exitCode, 0) << dry.run.all();
  EXPECT_EQ(dry.json["sent"].size(), 3u) << dry.run.out;
  EXPECT_NE(remote(3)[changedUid].summary, "Hier ge\xC3\xA4ndert");
  EXPECT_TRUE(remote(4).count(deletedUid));
  SyncResult sent = sync();
  EXPECT_EQ(sent.run.exitCode, 0) << sent.run.all();
  EXPECT_EQ(sent.json["sent"].size(), 3u);
  EXPECT_EQ(sent.json["applied"].size(), 0u);
  bool found = false;
  for (const auto& [uid, e] : remote(2)) found = found || e.summary == "Neu hier";
  EXPECT_TRUE(found);
  EXPECT_EQ(remote(3)[changedUid].summary, "Hier ge\xC3\xA4ndert");
  EXPECT_FALSE(remote(4).count(deletedUid));
  expectSameOnBothSides();

  // --- a remote event that clashes is a conflict, not stored ---------------
  here = local();
  const LocalEntry* occupied = timedOf(here, 5);
  ASSERT_TRUE(occupied);
  const std::string clashHref = collection(5) + "klash.ics";
  ASSERT_EQ(put(clashHref, foreignEvent("klash@example.org", occupied->record.date,
                                        occupied->record.startTime, 30, "Doppelt belegt")).status, 201);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SyncResult clash = sync();
    EXPECT_EQ(clash.run.exitCode, 2) << clash.run.all();
    ASSERT_EQ(clash.json["conflicts"].size(), 1u) << clash.run.out;
    EXPECT_EQ(clash.json["conflicts"][0]["kind"].text, "clash");
    EXPECT_EQ(clash.json["conflicts"][0]["server"]["text"].text, "Doppelt belegt");
    EXPECT_FALSE(local().count("klash@example.org"));
    EXPECT_TRUE(remote(5).count("klash@example.org")) << "left on the server";
  }

  // --- both sides change one appointment: the conflict keeps both -----------
  here = local();
  const LocalEntry* both = timedOf(here, 6);
  ASSERT_TRUE(both);
  const std::string bothUid = both->uid;
  RemoteEntry there = remote(6)[bothUid];
  ASSERT_FALSE(there.href.empty());
  std::string ics = there.ics;
  const std::size_t at = ics.find("SUMMARY:");
  ics.replace(at, ics.find_first_of("\r\n", at) - at, "SUMMARY:Dort ge\xC3\xA4ndert");
  ASSERT_EQ(put(there.href, ics, there.etag).status / 100, 2);
  ASSERT_EQ(lumo("edit " + std::to_string(both->recordNumber) + " --text 'Hier auch'").exitCode, 0);
  SyncResult conflict = sync();
  EXPECT_EQ(conflict.run.exitCode, 2);
  ASSERT_EQ(conflict.json["conflicts"].size(), 2u) << conflict.run.out;
  bool listedBoth = false;
  for (const JsonValue& c : conflict.json["conflicts"].items) {
    if (c["uid"].text != bothUid) continue;
    listedBoth = true;
    EXPECT_EQ(c["kind"].text, "both");
    EXPECT_EQ(c["local"]["text"].text, "Hier auch");
    EXPECT_EQ(c["server"]["text"].text, "Dort ge\xC3\xA4ndert");
  }
  EXPECT_TRUE(listedBoth);
  EXPECT_EQ(textOf(local()[bothUid]), "Hier auch");
  EXPECT_EQ(remote(6)[bothUid].summary, "Dort ge\xC3\xA4ndert");

  // The user's word: the server's version here, the clash kept out.
  SyncResult resolved = sync("--take-server '" + bothUid + "' --keep-mine klash@example.org");
  EXPECT_EQ(resolved.run.exitCode, 0) << resolved.run.all();
  EXPECT_EQ(resolved.json["conflicts"].size(), 0u);
  EXPECT_EQ(textOf(local()[bothUid]), "Dort ge\xC3\xA4ndert");
  EXPECT_TRUE(remote(5).count("klash@example.org"));
  SyncResult quiet = sync();
  EXPECT_EQ(quiet.run.exitCode, 0) << quiet.run.all();
  EXPECT_EQ(quiet.json["sent"].size(), 0u);
  EXPECT_EQ(quiet.json["applied"].size(), 0u);
}

// "meine behalten" on a change on both sides sends the local version over
// the server's.
TEST_P(SyncScenario, KeepMineSendsTheLocalVersion) {
  ASSERT_EQ(sync().run.exitCode, 0);
  std::map<std::string, LocalEntry> here = local();
  const LocalEntry* both = timedOf(here, 1);
  ASSERT_TRUE(both);
  const std::string uid = both->uid;
  RemoteEntry there = remote(1)[uid];
  std::string ics = there.ics;
  const std::size_t at = ics.find("SUMMARY:");
  ics.replace(at, ics.find_first_of("\r\n", at) - at, "SUMMARY:Dort");
  ASSERT_EQ(put(there.href, ics, there.etag).status / 100, 2);
  ASSERT_EQ(lumo("edit " + std::to_string(both->recordNumber) + " --text Hier").exitCode, 0);
  EXPECT_EQ(sync().run.exitCode, 2);
  SyncResult kept = sync("--keep-mine '" + uid + "'");
  EXPECT_EQ(kept.run.exitCode, 0) << kept.run.all();
  EXPECT_EQ(remote(1)[uid].summary, "Hier");
  EXPECT_EQ(textOf(local()[uid]), "Hier");
  expectSameOnBothSides();
}

std::string allDayEvent(const std::string& uid, std::int32_t day, const std::string& extra) {
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(day, d, m, y);
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\n"
         "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" +
         date + "\r\nSUMMARY:Ganztags\r\n" + extra + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// An untimed appointment's duration: from another calendar it is the
// area's, as for one entered without a duration; X-LUMORASK-DURATION is
// taken; a changed duration goes both ways; and a state file of the first
// version (fingerprints without that duration) neither sends nor
// conflicts on its next sync.
TEST_P(SyncScenario, UntimedDurationGoesBothWays) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  int d = 0, m = 0, y = 0;
  Calendar::dateOf(quietDay() + 3, d, m, y);
  const std::string date = std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
  ASSERT_EQ(lumo("add --date " + date + " --area 1 --text Ohne").exitCode, 0);
  std::int16_t areaDuration = 0;
  for (const auto& [uid, e] : local())
    if (textOf(e) == "Ohne") areaDuration = e.record.duration;
  ASSERT_GT(areaDuration, 0);
  ASSERT_NE(areaDuration, 45) << "the rows below need another duration than the area's";

  const std::string plain = collection(1) + "ganztags-1.ics";
  const std::string own = collection(1) + "ganztags-2.ics";
  ASSERT_EQ(put(plain, allDayEvent("ganztags-1@example.org", quietDay() + 4, "")).status, 201);
  ASSERT_EQ(put(own, allDayEvent("ganztags-2@example.org", quietDay() + 5,
                                 "X-LUMORASK-DURATION:45\r\n")).status, 201);
  SyncResult fetched = sync();
  ASSERT_EQ(fetched.run.exitCode, 0) << fetched.run.all();
  std::map<std::string, LocalEntry> here = local();
  EXPECT_EQ(here["ganztags-1@example.org"].record.duration, areaDuration);
  EXPECT_EQ(here["ganztags-2@example.org"].record.duration, 45);

  // Changed there: fetched.
  RemoteEntry there = remote(1)["ganztags-2@example.org"];
  ASSERT_EQ(put(own, allDayEvent("ganztags-2@example.org", quietDay() + 5,
                                 "X-LUMORASK-DURATION:90\r\n"), there.etag).status / 100, 2);
  SyncResult changedThere = sync();
  EXPECT_EQ(changedThere.run.exitCode, 0) << changedThere.run.all();
  EXPECT_EQ(changedThere.json["applied"].size(), 1u);
  EXPECT_EQ(changedThere.json["sent"].size(), 0u);
  EXPECT_EQ(local()["ganztags-2@example.org"].record.duration, 90);

  // Changed here: sent.
  const LocalEntry mine = local()["ganztags-1@example.org"];
  ASSERT_EQ(lumo("edit " + std::to_string(mine.recordNumber) + " --duration 120").exitCode, 0);
  SyncResult changedHere = sync();
  EXPECT_EQ(changedHere.run.exitCode, 0) << changedHere.run.all();
  EXPECT_EQ(changedHere.json["sent"].size(), 1u);
  EXPECT_NE(remote(1)["ganztags-1@example.org"].ics.find("X-LUMORASK-DURATION:120"),
            std::string::npos);

  // The state written as the first version did, then one change on the
  // server: only that change comes in, nothing is sent, no conflict.
  const std::string statePath = dir_.path() + "LUMOSYNC.DAT";
  std::ostringstream text;
  text << std::ifstream(statePath, std::ios::binary).rdbuf();
  std::string state = text.str();
  ASSERT_EQ(state.rfind("LUMOSYNC 4\n", 0), 0u);
  state.replace(0, 10, "LUMOSYNC 1");
  int rewritten = 0;
  for (const auto& [uid, e] : local()) {
    char newForm[17], oldForm[17];
    std::snprintf(newForm, sizeof newForm, "%016llx",
                  static_cast<unsigned long long>(syncFingerprint(e.record)));
    std::snprintf(oldForm, sizeof oldForm, "%016llx",
                  static_cast<unsigned long long>(syncFingerprintOfFirstVersion(e.record)));
    const std::size_t at = state.find(newForm);
    if (at == std::string::npos || e.record.startTime >= 0) continue;
    state.replace(at, 16, oldForm);
    ++rewritten;
  }
  ASSERT_EQ(rewritten, 3);
  std::ofstream(statePath, std::ios::binary | std::ios::trunc) << state;
  there = remote(1)["ganztags-2@example.org"];
  ASSERT_EQ(put(own, allDayEvent("ganztags-2@example.org", quietDay() + 5,
                                 "X-LUMORASK-DURATION:30\r\n"), there.etag).status / 100, 2);
  SyncResult converted = sync();
  EXPECT_EQ(converted.run.exitCode, 0) << converted.run.all();
  EXPECT_EQ(converted.json["sent"].size(), 0u) << converted.run.out;
  EXPECT_EQ(converted.json["applied"].size(), 1u) << converted.run.out;
  EXPECT_EQ(converted.json["conflicts"].size(), 0u) << converted.run.out;
  EXPECT_EQ(local()["ganztags-2@example.org"].record.duration, 30);
  std::ostringstream after;
  after << std::ifstream(statePath, std::ios::binary).rdbuf();
  EXPECT_EQ(after.str().rfind("LUMOSYNC 4\n", 0), 0u);
  SyncResult quiet = sync();
  EXPECT_EQ(quiet.run.exitCode, 0) << quiet.run.all();
  EXPECT_EQ(quiet.json["sent"].size(), 0u);
  EXPECT_EQ(quiet.json["applied"].size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncScenario,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
