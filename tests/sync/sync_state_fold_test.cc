// The sync's state over two files: LUMOSYNC.IDX read where a run looks,
// LUMOSYNC.DAT with what changed since; folding, a cut between the two,
// and damage.

#include <gtest/gtest.h>

#include "common/file_names.h"
#include "support/temp_dir.h"
#include "sync/state_index_file.h"
#include "sync/sync_state.h"

namespace {

SyncItem itemNumber(int i) {
  SyncItem item;
  item.uid = "u" + std::to_string(i) + "@x";
  item.area = static_cast<std::int16_t>(1 + i % 6);
  // Every fifth a dated copy of a series: three share one resource.
  item.href = "http://h/c/" + std::to_string(i % 5 == 0 ? i / 15 : 1000 + i) + ".ics";
  item.etag = "\"e" + std::to_string(i) + "\"";
  item.fingerprint = 0x1000u + static_cast<unsigned>(i);
  item.series = i % 5 == 0;
  item.unconfirmed = i % 97 == 0;
  return item;
}

class StateFold : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + kSyncStateFileName;
    state_.server = "http://h/";
    state_.home = "http://h/c/";
    for (int i = 0; i < kItems; ++i) state_.items.put(itemNumber(i));
    // Of every fourth resource; one copy per resource.
    for (int i = 1; i < kItems; i += 4)
      state_.copies.put(itemNumber(i).href + "#", ServerCopyRef{"\"c\"", 100u * i, 10});
    // As the run does: the state written, then folded.
    ASSERT_TRUE(writeSyncState(path_, serializeSyncState(state_), &why_)) << why_;
    ASSERT_TRUE(foldSyncState(path_, &state_, &text_, &why_)) << why_;
  }
  void reload(SyncState& into) { ASSERT_TRUE(loadSyncState(path_, &into, &why_)) << why_; }

  static constexpr int kItems = 600;
  TempDir dir_;
  std::string path_, text_, why_;
  SyncState state_;
};

TEST_F(StateFold, KeepsEveryItemAndOnlyTheUnconfirmedInTheStateFile) {
  EXPECT_EQ(readWhole(path_), text_);
  EXPECT_NE(text_.find("\nbase\t1\t1500\n"), std::string::npos) << text_.substr(0, 200);
  int lines = 0;
  for (char c : text_) lines += c == '\n';
  EXPECT_EQ(lines, 3 + 1 + 7);  // header, server, home; base; the unconfirmed (0, 97, ... 582)

  SyncState back;
  reload(back);
  for (int i = 0; i < kItems; ++i) {
    const SyncItem* item = back.items.find(itemNumber(i).uid);
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(*item, itemNumber(i));
  }
  EXPECT_FALSE(back.items.find("nobody@x"));
  EXPECT_EQ(back.itemsOf(itemNumber(15).href).size(), 3u);  // 15, 20, 25... share 1.ics
  EXPECT_EQ(back.itemsOf(itemNumber(15).href).size(),
            state_.itemsOf(itemNumber(15).href).size());
  EXPECT_EQ(back.items.withUidHash(stateKeyHash("u7@x")).size(), 1u);
  EXPECT_EQ(back.items.series().size(), static_cast<std::size_t>(kItems / 5));
  const ServerCopyRef* copy = back.copies.find(itemNumber(9).href + "#");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->offset, 900u);
  EXPECT_FALSE(back.copies.find(itemNumber(8).href + "#"));
  EXPECT_EQ(back.copies.liveBytes(back.copyBytesAtStart), 1500u);
  EXPECT_EQ(back.items.all().size(), static_cast<std::size_t>(kItems));
  EXPECT_FALSE(back.items.failed());
}

TEST_F(StateFold, ChangesAfterTheFoldWinOverTheIndex) {
  SyncState back;
  reload(back);
  SyncItem changed = itemNumber(3);
  changed.etag = "\"neu\"";
  back.items.put(changed);
  back.items.erase(itemNumber(4).uid);
  back.items.put(itemNumber(kItems + 1));
  back.copies.erase(itemNumber(9).href + "#");
  const std::string text = serializeSyncState(back);
  EXPECT_NE(text.find("\ngone\tu4@x\n"), std::string::npos);
  EXPECT_NE(text.find("\nnocopy\t"), std::string::npos);
  EXPECT_EQ(text.find("u5@x"), std::string::npos);  // looked at, unchanged: no line
  ASSERT_TRUE(writeSyncState(path_, text, &why_));

  SyncState again;
  reload(again);
  ASSERT_TRUE(again.items.find("u3@x"));
  EXPECT_EQ(again.items.find("u3@x")->etag, "\"neu\"");
  EXPECT_FALSE(again.items.find("u4@x"));
  EXPECT_TRUE(again.items.find(itemNumber(kItems + 1).uid));
  EXPECT_FALSE(again.copies.find(itemNumber(9).href + "#"));
  EXPECT_EQ(again.copies.liveBytes(again.copyBytesAtStart), 1490u);
  EXPECT_EQ(again.items.all().size(), static_cast<std::size_t>(kItems));
  // Folded once more, the same.
  std::string text2;
  ASSERT_TRUE(foldSyncState(path_, &again, &text2, &why_)) << why_;
  SyncState third;
  reload(third);
  EXPECT_EQ(third.generation, 2u);
  EXPECT_FALSE(third.items.find("u4@x"));
  EXPECT_EQ(third.items.find("u3@x")->etag, "\"neu\"");
  EXPECT_EQ(third.items.all().size(), static_cast<std::size_t>(kItems));
}

TEST_F(StateFold, ACutBetweenTheIndexAndTheStateFileReadsTheSameState) {
  SyncState back;
  reload(back);
  SyncItem changed = itemNumber(3);
  changed.fingerprint = 77;
  back.items.put(changed);
  back.items.erase("u4@x");
  const std::string before = serializeSyncState(back);
  ASSERT_TRUE(writeSyncState(path_, before, &why_));
  std::string after;
  ASSERT_TRUE(foldSyncState(path_, &back, &after, &why_)) << why_;
  // The new LUMOSYNC.IDX is in place, LUMOSYNC.DAT is still the one before.
  writeWhole(path_, before);
  SyncState cut;
  reload(cut);
  EXPECT_EQ(cut.generation, 1u);
  EXPECT_EQ(cut.items.find("u3@x")->fingerprint, 77u);
  EXPECT_FALSE(cut.items.find("u4@x"));
  EXPECT_EQ(cut.items.all().size(), static_cast<std::size_t>(kItems - 1));
}

TEST_F(StateFold, ADamagedOrForeignIndexIsNamedNeverGuessedAt) {
  const std::string index = dir_.path() + kSyncIndexFileName;
  const std::string good = readWhole(index);
  SyncState s;
  // The head spoilt.
  std::string bad = good;
  bad[20] ^= 0x55;
  writeWhole(index, bad);
  EXPECT_FALSE(loadSyncState(path_, &s, &why_));
  EXPECT_NE(why_.find("LUMOSYNC.IDX"), std::string::npos) << why_;
  // A record spoilt: found when it is looked at.
  bad = good;
  const std::size_t at = bad.find("u7@x");
  ASSERT_NE(at, std::string::npos);
  bad[at] = 'v';
  writeWhole(index, bad);
  ASSERT_TRUE(loadSyncState(path_, &s, &why_)) << why_;
  EXPECT_FALSE(s.items.find("u7@x"));
  EXPECT_TRUE(s.items.failed());
  EXPECT_NE(s.base->problem().find("besch"), std::string::npos) << s.base->problem();
  // Missing, and of another generation.
  std::remove(index.c_str());
  EXPECT_FALSE(loadSyncState(path_, &s, &why_));
  writeWhole(index, good);
  std::string text = readWhole(path_);
  text.replace(text.find("\nbase\t1\t"), 8, "\nbase\t5\t");
  writeWhole(path_, text);
  EXPECT_FALSE(loadSyncState(path_, &s, &why_));
  EXPECT_NE(why_.find("geh\xC3\xB6rt nicht"), std::string::npos) << why_;
}

TEST(StateFile, AThirdVersionFileIsReadAndWrittenBackAsTheFourth) {
  const std::string v3 =
      "LUMOSYNC 3\nserver\thttp://h/\nhome\thttp://h/c/\n"
      "collection\t3\thttp://h/c/b3/\ttok\n"
      "item\ta@x\t3\thttp://h/c/b3/a.ics\t\"e\"\t0123456789abcdef\t\n"
      "copy\thttp://h/c/b3/a.ics\t\"e\"\t0\t42\n";
  SyncState s;
  std::string why;
  ASSERT_TRUE(parseSyncState(v3, &s, &why)) << why;
  ASSERT_TRUE(s.items.find("a@x"));
  EXPECT_EQ(s.copies.liveBytes(s.copyBytesAtStart), 42u);
  const std::string v4 = serializeSyncState(s);
  EXPECT_EQ(v4.rfind("LUMOSYNC 4\n", 0), 0u);
  EXPECT_EQ(v4.substr(11), v3.substr(11));
}

}  // namespace
