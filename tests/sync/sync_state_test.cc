#include "sync/sync_state.h"

#include <gtest/gtest.h>

namespace {

void sample(SyncState& s) {
  s.server = "http://127.0.0.1:5232/anna/";
  s.home = s.server;
  s.collections[3] = SyncCollection{s.home + "lumorask-bereich-3/", "http://radicale.org/ns/sync/ab"};
  SyncItem i;
  i.uid = "a\tb%c\nd@x";  // every character the file escapes
  i.area = 3;
  i.href = s.home + "lumorask-bereich-3/a.ics";
  i.etag = "\"e1\"";
  i.fingerprint = 0x0123456789abcdefull;
  i.unconfirmed = true;
  s.items.put(i);
  SyncItem series = i;
  series.uid = "serie#20270101T100000";
  series.series = true;
  series.unconfirmed = false;
  s.items.put(series);
  s.conflicts[i.href] = SyncConflict{ConflictKind::both, 3, i.href, "\"e2\"", i.uid};
  s.ignored[i.href + "x"] = "\"e3\"";
  s.pending.insert(i.href + "y");
  s.copies.put(i.href, ServerCopyRef{"\"e1\"", 123456789012ull, 4711});
  s.skipped[i.href + "z"] = SkippedResource{3, "\"e4\"", "zu gro\xC3\x9F\tund\nkaputt"};
}

TEST(SyncStateFile, RoundTripKeepsEveryField) {
  SyncState s;
  sample(s);
  const std::string text = serializeSyncState(s);
  SyncState back;
  std::string why;
  ASSERT_TRUE(parseSyncState(text, &back, &why)) << why;
  EXPECT_EQ(serializeSyncState(back), text);
  const SyncItem& i = back.items.at("a\tb%c\nd@x");
  EXPECT_EQ(i.fingerprint, 0x0123456789abcdefull);
  EXPECT_TRUE(i.unconfirmed);
  EXPECT_FALSE(i.series);
  EXPECT_TRUE(back.items.at("serie#20270101T100000").series);
  EXPECT_EQ(back.conflicts.begin()->second.kind, ConflictKind::both);
  EXPECT_EQ(back.collections.at(3).token, "http://radicale.org/ns/sync/ab");
  EXPECT_EQ(back.copies.all().begin()->second.offset, 123456789012ull);
  EXPECT_EQ(back.skipped.begin()->second.why, "zu gro\xC3\x9F\tund\nkaputt");
  // One record per line: nothing in a field breaks a line.
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 11);
}

struct Damage {
  const char* text;
  const char* why;
};

class DamagedStateFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStateFile, IsRefusedWithItsLine) {
  SyncState s;
  std::string why;
  EXPECT_FALSE(parseSyncState(GetParam().text, &s, &why));
  EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStateFile,
    ::testing::Values(Damage{"", "leer"}, Damage{"LUMOSYNC 9\n", "Zeile 1"},
                      Damage{"LUMOSYNC 1\nserver\thttp://x/", "Zeile 2"},
                      Damage{"LUMOSYNC 1\nitem\tu\t3\th\te\t0123\t\n", "Zeile 2"},
                      Damage{"LUMOSYNC 1\nitem\tu\t99999\th\te\t0123456789abcdef\t\n", "Zeile 2"},
                      Damage{"LUMOSYNC 1\nserver\t%G1\n", "%"},
                      Damage{"LUMOSYNC 1\nconflict\tweird\t3\th\te\tu\n", "Konflikt"},
                      Damage{"LUMOSYNC 1\nhome\tx\nfuture\tx\n", "Zeile 3"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
