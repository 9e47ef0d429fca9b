// A run decodes only the records that changed since the last one
// (LUMOSYNC.REC) and reads the state where it looks (LUMOSYNC.IDX); none of
// this may ever cost a local change: a change behind the sync's back, a
// table that is damaged, cut short, missing or left from an older state,
// and a state folded into its index all still send what changed here.
#include <filesystem>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "common/codepage.h"
#include "sync/servers/sync_fixture.h"

namespace {

class SyncRecordsSeen : public SyncFixture {
 protected:
  // The appointment of area 3 and whether the server holds `text` for it.
  LocalEntry areaThree() {
    for (const auto& [uid, e] : local())
      if (e.record.area == 3) return e;
    ADD_FAILURE() << "no appointment in area 3";
    return LocalEntry();
  }
  bool serverHas(const std::string& text) {
    for (const auto& [uid, r] : remote(3))
      if (r.summary == text) return true;
    return false;
  }
  void editText(std::int32_t record, const std::string& text) {
    ASSERT_EQ(lumo("edit " + std::to_string(record) + " --text " + text).exitCode, 0);
  }
  std::string table() const { return dir_.path() + "LUMOSYNC.REC"; }
};

TEST_P(SyncRecordsSeen, AChangeBehindTheSyncsBackIsSent) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  ASSERT_EQ(sync().run.exitCode, 0);
  ASSERT_TRUE(std::filesystem::exists(table()));
  const LocalEntry e = areaThree();

  // A writer of this program.
  ASSERT_NO_FATAL_FAILURE(editText(e.recordNumber, "Hier-geaendert"));
  SyncResult mine = sync();
  EXPECT_EQ(mine.run.exitCode, 0) << mine.run.all();
  EXPECT_EQ(mine.json["sent"].size(), 1u) << mine.run.out;
  EXPECT_TRUE(serverHas("Hier-geaendert"));

  // One that knows nothing of LUMO.UID (the DOS edition): the identities
  // and both files' times as they were before.
  const std::string uids = dir_.path() + "LUMO.UID", store = dir_.path() + "LUMO.TER";
  const std::string uidText = readWhole(uids);
  const auto uidTime = std::filesystem::last_write_time(uids);
  const auto storeTime = std::filesystem::last_write_time(store);
  ASSERT_NO_FATAL_FAILURE(editText(e.recordNumber, "Unter-DOS"));
  writeWhole(uids, uidText);
  std::filesystem::last_write_time(uids, uidTime);
  std::filesystem::last_write_time(store, storeTime);
  SyncResult dos = sync();
  EXPECT_EQ(dos.run.exitCode, 0) << dos.run.all();
  EXPECT_GT(dos.json["sent"].size(), 0u) << dos.run.out;
  EXPECT_TRUE(serverHas("Unter-DOS"));
  EXPECT_FALSE(serverHas("Hier-geaendert"));
  expectSettled();
}

TEST_P(SyncRecordsSeen, ATableThatDoesNotHoldCostsNoChange) {
  for (const char* damage : {"older", "garbage", "cut", "missing"}) {
    SCOPED_TRACE(damage);
    ASSERT_NO_FATAL_FAILURE(startSmall());
    ASSERT_EQ(sync().run.exitCode, 0);
    const std::string before = readWhole(table());
    const std::string store = dir_.path() + "LUMO.TER", uids = dir_.path() + "LUMO.UID";
    const std::string storeBytes = readWhole(store), uidBytes = readWhole(uids);
    const LocalEntry e = areaThree();
    const std::string original = ansiToUtf8(e.record.textString());
    ASSERT_NO_FATAL_FAILURE(editText(e.recordNumber, "Zwischenstand"));
    ASSERT_EQ(sync().json["sent"].size(), 1u);
    ASSERT_EQ(sync().json["sent"].size(), 0u);  // the server confirms what was sent
    // Back to the very bytes the older table saw in step: only that the
    // table belongs to another state tells that this is a change.
    writeWhole(store, storeBytes);
    writeWhole(uids, uidBytes);
    ASSERT_EQ(ansiToUtf8(areaThree().record.textString()), original);
    const std::string now = readWhole(table());
    if (std::string(damage) == "older") writeWhole(table(), before);
    if (std::string(damage) == "garbage") writeWhole(table(), std::string(now.size(), 'x'));
    if (std::string(damage) == "cut") writeWhole(table(), now.substr(0, now.size() / 2));
    if (std::string(damage) == "missing") std::filesystem::remove(table());
    SyncResult back = sync();
    EXPECT_EQ(back.run.exitCode, 0) << back.run.all();
    EXPECT_EQ(back.json["sent"].size(), 1u) << back.run.out;
    EXPECT_TRUE(serverHas(original));
    expectSettled();
    if (HasFailure()) return;
  }
}

TEST_P(SyncRecordsSeen, AnOlderStateFileIsWrittenBackFoldedOnce) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  const std::string path = dir_.path() + "LUMOSYNC.DAT";
  std::string text = readWhole(path);
  ASSERT_EQ(text.rfind("LUMOSYNC 4\n", 0), 0u);
  ASSERT_EQ(text.find("\nbase\t"), std::string::npos);
  text.replace(0, 10, "LUMOSYNC 3");
  writeWhole(path, text);
  foldStateAfter_ = 1;
  SyncReport upgraded = syncInProcess(nullptr);
  EXPECT_TRUE(upgraded.completed);
  EXPECT_EQ(upgraded.sent.size(), 0u);
  text = readWhole(path);
  EXPECT_EQ(text.rfind("LUMOSYNC 4\n", 0), 0u);
  EXPECT_NE(text.find("\nbase\t1\t"), std::string::npos) << text;
  EXPECT_EQ(text.find("\nitem\t"), std::string::npos) << text;
  const auto written = std::filesystem::last_write_time(path);
  SyncReport idle = syncInProcess(nullptr);
  EXPECT_TRUE(idle.completed);
  EXPECT_EQ(idle.sent.size() + idle.applied.size(), 0u);
  EXPECT_TRUE(std::filesystem::last_write_time(path) == written) << "upgraded once";
  expectSettled();
}

TEST_P(SyncRecordsSeen, AFoldedStateStaysInStep) {
  ASSERT_NO_FATAL_FAILURE(startSmall());
  ASSERT_NO_FATAL_FAILURE(changeBothSides(Calendar::todayDayNumber() + 330));
  foldStateAfter_ = 1;
  SyncReport folded = syncInProcess(nullptr);
  EXPECT_TRUE(folded.completed) << (folded.errors.empty() ? "" : folded.errors[0]);
  ASSERT_TRUE(std::filesystem::exists(dir_.path() + "LUMOSYNC.IDX"));
  EXPECT_NE(readWhole(dir_.path() + "LUMOSYNC.DAT").find("\nbase\t"), std::string::npos);
  // `lumo sync` reads the folded state.
  expectSettled();
  const LocalEntry e = areaThree();
  ASSERT_NO_FATAL_FAILURE(editText(e.recordNumber, "Nach-dem-Falten"));
  SyncReport one = syncInProcess(nullptr);
  EXPECT_TRUE(one.completed);
  EXPECT_EQ(one.sent.size(), 1u);
  EXPECT_TRUE(serverHas("Nach-dem-Falten"));
  ASSERT_EQ(lumo("delete " + std::to_string(e.recordNumber)).exitCode, 0);
  SyncReport gone = syncInProcess(nullptr);
  EXPECT_TRUE(gone.completed);
  ASSERT_EQ(gone.sent.size(), 1u);
  EXPECT_EQ(gone.sent[0].action, SyncAction::removed);
  EXPECT_FALSE(serverHas("Nach-dem-Falten"));
  SyncReport idle = syncInProcess(nullptr);
  EXPECT_TRUE(idle.completed);
  EXPECT_EQ(idle.sent.size(), 0u);
  EXPECT_EQ(idle.applied.size(), 0u);
  expectSettled();
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncRecordsSeen,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
