// lumo sync refuses what would spread the password or reach another
// machine unencrypted, before any exchange, and never shows the password.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

struct Refusal {
  const char* arguments;
  int exitCode;
  const char* message;
};

class SyncCommandRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SyncCommandRefuses, WithAClearMessage) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  std::ofstream(dir.path() + "offen") << "topsecret\n";
  ::chmod((dir.path() + "offen").c_str(), 0644);
  std::ofstream(dir.path() + "privat") << "topsecret\n";
  ::chmod((dir.path() + "privat").c_str(), 0600);
  ::setenv("LUMO_SYNC_PASSWORD", "topsecret", 1);
  std::string arguments = GetParam().arguments;
  for (std::size_t at; (at = arguments.find("DIR/")) != std::string::npos;)
    arguments.replace(at, 4, dir.path());
  const LumoRun run = runLumo(dir.path(), "sync " + arguments);
  ::unsetenv("LUMO_SYNC_PASSWORD");
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.all();
  EXPECT_NE(run.all().find(GetParam().message), std::string::npos) << run.all();
  EXPECT_EQ(run.all().find("topsecret"), std::string::npos) << run.all();
  EXPECT_FALSE(std::ifstream(dir.path() + "LUMOSYNC.DAT").good());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SyncCommandRefuses,
    ::testing::Values(
        Refusal{"", 1, "Keine Serveradresse"},
        Refusal{"--url https://anna:topsecret@dav.example.org/", 1, "Kennwort enthalten"},
        Refusal{"--url http://dav.example.org/", 1, "nur zum eigenen Rechner"},
        Refusal{"--url http://127.0.0.1:1/ --password-file DIR/offen", 1, "chmod 600"},
        Refusal{"--url http://127.0.0.1:1/ --password-file DIR/fehlt", 1, "Kennwortdatei"},
        // Nothing listens on port 1: a clear message, exit 2, no state file.
        Refusal{"--url http://127.0.0.1:1/ --user anna --password-file DIR/privat", 2,
                "Keine Verbindung"},
        Refusal{"--url http://127.0.0.1:1/ --user anna", 2, "Keine Verbindung"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A sync is a writer: beside a program that holds the store it is refused
// with exit 4, as every writer is, before it asks the server anything.
TEST(SyncCommandBusy, RefusedWithFourWhileTheStoreIsHeld) {
  TempDir dir;
  std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  ::setenv("LUMO_LOCK_WAIT", "100", 1);
  ::setenv("LUMO_SYNC_PASSWORD", "topsecret", 1);
  auto store = AppointmentStore::open(dir.path());
  ASSERT_NE(store, nullptr);
  const LumoRun run = runLumo(dir.path(), "sync --url http://127.0.0.1:1/ --user anna");
  ::unsetenv("LUMO_LOCK_WAIT");
  ::unsetenv("LUMO_SYNC_PASSWORD");
  EXPECT_EQ(run.exitCode, 4) << run.all();
  EXPECT_EQ(run.all().find("Keine Verbindung"), std::string::npos) << run.all();
  store->closeStore(false);
}

}  // namespace
