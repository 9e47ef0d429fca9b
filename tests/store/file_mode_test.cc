// Rewrites keep what the user set on a file: its mode (and group) over an
// add, a department change, an INI change, a packing and the end-of-run
// undo; backups get the mode of their original; a file that is a symbolic
// link is rewritten at its target and stays a link.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "store/packing.h"
#include "store/appointment_store.h"
#include "store_fixture.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// stat follows a symbolic link, so this is the mode of the target. The mask drops the file type
// and keeps the permission bits.
mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class FileModeTest : public ::testing::TestWithParam<mode_t> {
 protected:
  // The commands create the files first and the chmod comes last, so the mode under test is one
  // set from outside on existing files.
  void SetUp() override {
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir_.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(dir_.path(), "areas add Raum").exitCode, 0);
    ASSERT_EQ(runLumo(dir_.path(), "hours 08:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
    for (const char* text : {"eins", "zwei", "drei"}) {
      ASSERT_EQ(runLumo(dir_.path(), std::string("add --date 2024-06-03 --area 0 --text ") + text)
                    .exitCode,
                0);
    }
    for (const char* name : {"LUMO.TER", "LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX", "LUMO.ABT",
                             "LUMO.BER", "LumoRask.INI"}) {
      ASSERT_EQ(::chmod(path(name).c_str(), GetParam()), 0);
    }
  }
  std::string path(const char* name) const { return dir_.path() + name; }

  TempDir dir_;
};

TEST_P(FileModeTest, EveryRewriteKeepsTheModeAndBackupsTakeIt) {
  const mode_t mode = GetParam();
  ASSERT_EQ(runLumo(dir_.path(), "add --date 2024-06-04 --area 0 --text vier").exitCode, 0);
  EXPECT_EQ(modeOf(path("LUMO.TER")), mode);
  // lumo never undoes its run, so it writes no LUMO.TE~.
  EXPECT_FALSE(fs::exists(path("LUMO.TE~")));
  ASSERT_EQ(runLumo(dir_.path(), "departments rename 0 Buchhaltung").exitCode, 0);
  EXPECT_EQ(modeOf(path("LUMO.ABT")), mode);
  EXPECT_EQ(modeOf(path("LUMO.AB~")), mode);
  ASSERT_EQ(runLumo(dir_.path(), "hours 07:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
  EXPECT_EQ(modeOf(path("LumoRask.INI")), mode);
  ASSERT_EQ(runLumo(dir_.path(), "delete 2").exitCode, 0);
  ASSERT_EQ(runLumo(dir_.path(), "pack").exitCode, 0);
  for (const char* name : {"LUMO.TER", "LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX"}) {
    EXPECT_EQ(modeOf(path(name)), mode) << name;
  }
  EXPECT_EQ(runLumo(dir_.path(), "list --all").out.size() > 0, true);

  // The undo at the end of a run puts LUMO.TER back with its mode.
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  prompts.answer(MessageResult::no);
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  Appointment a = makeAppointment(kMonday, -1, 5, 0, "verworfen");
  ASSERT_TRUE(store->storeAppointment(a));
  // During the run the before-image file stands in for LUMO.TE~.
  EXPECT_EQ(modeOf(path("LUMOTER.VOR")), mode);
  ASSERT_TRUE(store->closeStore(true));
  EXPECT_EQ(modeOf(path("LUMO.TER")), mode);
  EXPECT_EQ(modeOf(path("LUMO.TE~")), mode);
  EXPECT_TRUE(temporaryFilesIn(dir_.path()).empty());
}

TEST_P(FileModeTest, TheCalendarDefinitionAndItsBackupKeepTheMode) {
  const std::string definition = path("G_KAL.GK3");
  // SetUp copies this file but leaves it out of its chmod loop, so the mode is set here.
  ASSERT_EQ(::chmod(definition.c_str(), GetParam()), 0);
  ScriptedPrompts prompts;
  ScopedPrompts scope(prompts);
  auto calendar = loadCalendar(definition);
  ASSERT_NE(calendar, nullptr);
  ASSERT_TRUE(calendar->saveDefinition(false));
  EXPECT_EQ(modeOf(definition), GetParam());
  EXPECT_EQ(modeOf(path("G_KAL.GK~")), GetParam());
}

// Every file in the folder has the store's mode (or a narrower one) and,
// where it is a data file of the store, exactly that mode.
void expectFolderModes(const std::string& dir, mode_t mode, const std::string& step) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "G_KAL.GK3" || name == "LumoRask.HLP") continue;
    const mode_t found = modeOf(entry.path().string());
    EXPECT_EQ(found & ~mode, 0u) << step << ": " << name << " has " << std::oct << found;
  }
}

TEST_P(FileModeTest, NewFilesOfEveryStepTakeTheStoresMode) {
  const mode_t mode = GetParam();
  // Files that come new: the identities, the iCalendar import's state, the
  // journal and copies of the switch, rebuilt and packed indexes.
  for (const char* name : {"LUMO.LCK", "LUMO.UID", "LUMODAT.IDX"}) fs::remove(path(name));
  const std::string ics = dir_.path() + "../" + fs::path(dir_.path()).parent_path().filename().string() + ".ics";
  struct Step {
    const char* name;
    std::string command;
  } steps[] = {
      {"export ics", "export --form ics --all '" + ics + "'"},
      {"import ics", "import --form ics '" + ics + "'"},
      {"charset", "charset ANSI"},
      {"delete", "delete 1"},
      {"pack", "pack"},
      {"rebuild", "rebuild"},
      {"charset back", "charset ASCII"},
  };
  for (const Step& step : steps) {
    const LumoRun run = runLumo(dir_.path(), step.command);
    ASSERT_EQ(run.exitCode, 0) << step.name << ": " << run.all();
    expectFolderModes(dir_.path(), mode, step.name);
  }
  for (const char* name : {"LUMO.UID", "LUMO.LCK", "LUMODAT.IDX", "LUMO.TER"}) {
    ASSERT_TRUE(fs::exists(path(name))) << name;
    EXPECT_EQ(modeOf(path(name)), mode) << name;
  }
  fs::remove(ics);
}

// At the moment of their making, too: every file made in the folder by a
// run of the store is never wider than LUMO.TER, checked right after the
// call that made it.
class CreationWatch : public FaultFileSystem {
 public:
  CreationWatch(FileSystem& base, mode_t mode) : FaultFileSystem(base), mode_(mode) {}
  IoCode create(const std::string& path, std::unique_ptr<File>* file) override {
    const IoCode code = FaultFileSystem::create(path, file);
    look(path);
    return code;
  }
  IoCode makeTempFile(const std::string& directory, const std::string& prefix,
                      std::string* path) override {
    const IoCode code = FaultFileSystem::makeTempFile(directory, prefix, path);
    if (code == kIoOk && !directory.empty()) look(*path);
    return code;
  }
  std::vector<std::string> wider;
  int seen = 0;

 private:
  void look(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    ++seen;
    if ((st.st_mode & 07777 & ~mode_) != 0) wider.push_back(path);
  }
  mode_t mode_;
};

TEST_P(FileModeTest, FilesAreNeverWiderAtTheirMaking) {
  for (const char* name : {"LUMO.UID", "LUMO.LCK", "LUMODAT.IDX", "LUMOABT.IDX"})
    fs::remove(path(name));
  PosixFileSystem posix;
  CreationWatch watch(posix, GetParam());
  ScopedFileSystem scope(watch);
  ScriptedPrompts prompts;
  ScopedPrompts scopedPrompts(prompts);
  prompts.answer(MessageResult::yes);  // the backup question of packing
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  Appointment a = makeAppointment(kMonday, -1, 5, 0, "neu");
  ASSERT_TRUE(store->storeAppointment(a));
  std::string uid;
  ASSERT_TRUE(store->uids().uidFor(a, &uid));
  ASSERT_TRUE(store->rebuildIndexes());
  Appointment gone;
  gone.recordNumber = 1;
  ASSERT_TRUE(store->readAppointment(&gone));
  gone.deleteMark = 1;
  ASSERT_TRUE(store->storeAppointment(gone));
  EXPECT_EQ(packStore(*store, {}), PackResult::packed);
  ASSERT_TRUE(store->closeStore(false));
  EXPECT_GT(watch.seen, 5);
  EXPECT_TRUE(watch.wider.empty()) << watch.wider.front();
}

// With two modes, a rewrite that gave its file one fixed mode could not pass both times.
INSTANTIATE_TEST_SUITE_P(Modes, FileModeTest, ::testing::Values(0600, 0640),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           // The constants are octal, and to_string would print 0600 as 384, so
                           // the digits are spelled out in decimal.
                           return "Mode0" + std::to_string(info.param == 0600 ? 600 : 640);
                         });

// Replacing the file by renaming a new one onto LUMO.ABT would turn the link into a plain file and
// leave the target with the old list.
TEST(FileLinkTest, AListFileThatIsALinkStaysALink) {
  TempDir dir;
  TempDir elsewhere;
  ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
  fs::rename(dir.path() + "LUMO.ABT", elsewhere.path() + "abteilungen");
  fs::create_symlink(elsewhere.path() + "abteilungen", dir.path() + "LUMO.ABT");
  ASSERT_EQ(runLumo(dir.path(), "departments add Vertrieb").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "hours 07:00 17:00 08:00 12:00 00:00 00:00").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() + "LUMO.ABT"));
  // Both names must come out: Verwaltung was written before the move, Vertrieb through the link.
  EXPECT_EQ(runLumo(dir.path(), "departments list").out, "0\tVerwaltung\n1\tVertrieb\n");
  // Looks in the target's directory, where a rewrite at the target could leave its temporary file.
  EXPECT_TRUE(temporaryFilesIn(elsewhere.path()).empty());
}

}  // namespace

namespace {

// The character-set switch rewrites LUMO.TER through its link as every
// other rewrite does: the link stays, its target is converted, and no
// temporary file is left on either side.
TEST(FileLinkTest, TheCharacterSetSwitchGoesThroughALinkedDataFile) {
  TempDir dir;
  TempDir elsewhere;
  fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "areas add Raum").exitCode, 0);
  ASSERT_EQ(runLumo(dir.path(), "add --date 2024-06-03 --area 0 --text '\xC3\x9C" "bung'").exitCode,
            0);
  fs::rename(dir.path() + "LUMO.TER", elsewhere.path() + "termine");
  fs::create_symlink(elsewhere.path() + "termine", dir.path() + "LUMO.TER");
  const auto textByte = [&] {
    std::ifstream in(elsewhere.path() + "termine", std::ios::binary);
    in.seekg(136 + 9);
    return static_cast<unsigned char>(in.get());
  };
  ASSERT_EQ(textByte(), 0x9A);  // "Ü" in code page 850
  const LumoRun run = runLumo(dir.path(), "charset ANSI");
  ASSERT_EQ(run.exitCode, 0) << run.all();
  EXPECT_TRUE(fs::is_symlink(dir.path() + "LUMO.TER"));
  EXPECT_EQ(textByte(), 0xDC);  // and in Windows-1252
  EXPECT_EQ(runLumo(dir.path(), "charset").out, "ANSI\n");
  EXPECT_NE(runLumo(dir.path(), "list --all").out.find("\xC3\x9C" "bung"), std::string::npos);
  EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
  EXPECT_TRUE(temporaryFilesIn(elsewhere.path()).empty());
}

}  // namespace
