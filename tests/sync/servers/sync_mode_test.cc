// The files a first sync makes beside the store (the identities, the sync
// state) take the store's mode: a 0600 or 0640 store stays as private as
// the user made it.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sync/servers/sync_fixture.h"

namespace {

class SyncFileModes : public SyncFixture {};

TEST_P(SyncFileModes, AFirstSyncMakesItsFilesWithTheStoresMode) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
    startOver();
    for (const char* name : {"LUMO.UID", "LUMOSYNC.DAT", "LUMO.LCK"})
      std::filesystem::remove(dir_.path() + name);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      ASSERT_EQ(::chmod(entry.path().c_str(), mode), 0);
    const SyncResult first = sync();
    ASSERT_EQ(first.run.exitCode, 0) << first.run.all();
    ASSERT_TRUE(std::filesystem::exists(dir_.path() + "LUMOSYNC.DAT"));
    ASSERT_TRUE(std::filesystem::exists(dir_.path() + "LUMO.UID"));
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      struct stat st;
      ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777 & ~mode, 0u)
          << entry.path().filename() << " has " << std::oct << (st.st_mode & 07777);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncFileModes,
                         ::testing::Values(ServerKind::radicale, ServerKind::xandikos),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
