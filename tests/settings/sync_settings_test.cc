// The sync's keys in LumoRask.INI: written into their own section, every
// other line kept, and read back; never a password.
#include "settings/sync_settings.h"

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SyncSettingsFile, OwnSectionAndEveryOtherLineKept) {
  TempDir dir;
  const std::string ini = dir.path() + "LumoRask.INI";
  const std::string before = "; von Hand\r\n[LumoRask]\r\nWerktagStart=450\r\n\r\n[Font]\r\nHoehe=12\r\n";
  std::ofstream(ini, std::ios::binary) << before;
  SyncSettings s;
  s.serverUrl = "https://dav.example.org/anna/";
  s.user = "anna";
  s.intervalMinutes = 30;
  s.collectionOf[3] = "/anna/raum/";
  ASSERT_TRUE(writeSyncSettings(ini, s));
  const std::string after = contentsOf(ini);
  EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
  EXPECT_NE(after.find("[Synchronisation]\r\nServer=https://dav.example.org/anna/\r\n"), std::string::npos) << after;
  SyncSettings back;
  ASSERT_TRUE(readSyncSettings(ini, &back));
  EXPECT_EQ(back.serverUrl, s.serverUrl);
  EXPECT_EQ(back.user, "anna");
  EXPECT_EQ(back.intervalMinutes, 30);
  EXPECT_EQ(back.collectionOf, s.collectionOf);

  // A mapping taken away is emptied; a line break cannot start a key.
  s.collectionOf.clear();
  s.user = "anna\r\nServer=http://evil/";
  ASSERT_TRUE(writeSyncSettings(ini, s));
  ASSERT_TRUE(readSyncSettings(ini, &back));
  EXPECT_TRUE(back.collectionOf.empty());
  EXPECT_EQ(back.serverUrl, "https://dav.example.org/anna/");
}

TEST(SyncSettingsFile, HandEditedIntervalReadsAsOff) {
  TempDir dir;
  const std::string ini = dir.path() + "LumoRask.INI";
  for (const char* value : {"-5", "abc", "99999", ""}) {
    std::ofstream(ini, std::ios::binary) << "[Synchronisation]\nIntervall=" << value << "\n";
    SyncSettings s;
    ASSERT_TRUE(readSyncSettings(ini, &s));
    EXPECT_EQ(s.intervalMinutes, 0) << value;
  }
}

// Hand-edited collection keys read as the program would look each id up:
// the name in any case, the id without leading zeros and in range, the
// first of two keys of one name, an empty value as no mapping.
TEST(SyncSettingsFile, HandEditedCollectionKeys) {
  TempDir dir;
  const std::string ini = dir.path() + "LumoRask.INI";
  std::ofstream(ini, std::ios::binary)
      << "[Synchronisation]\nbereich5=/a/\nBEREICH7=/b/\nBereich007=/c/\nBereich32767=/d/\n"
         "Bereich32766=/e/\nBereich12=\nBereich5=/zweite/\nBereichX=/f/\nBereich0=/g/\n"
         "[Andere]\nBereich9=/h/\n";
  SyncSettings s;
  ASSERT_TRUE(readSyncSettings(ini, &s));
  const std::map<std::int16_t, std::string> expected = {
      {0, "/g/"}, {5, "/a/"}, {7, "/b/"}, {32766, "/e/"}};
  EXPECT_EQ(s.collectionOf, expected);
}

}  // namespace
