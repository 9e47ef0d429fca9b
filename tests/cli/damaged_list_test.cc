// No short list with exit 0: with LUMO.TER intact and bytes of an index
// changed (its stamp kept, so that it still looks current), or with a block
// of zeros inside LUMO.TER, every list is complete or the command exits
// non-zero and names what it could not read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
  const char* name;
  const char* file;
  std::uint64_t offset;  // a page of 1525 bytes, or a record of 136
  std::string bytes;
  const char* command;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

// The record numbers of a list's lines.
std::multiset<std::string> numbersOf(const std::string& out) {
  std::multiset<std::string> numbers;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) numbers.insert(line.substr(0, line.find('\t')));
  return numbers;
}

void overwrite(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The stamp stays, so that the files still look consistent.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class DamagedList : public ::testing::TestWithParam<Damage> {
 protected:
  static void SetUpTestSuite() {
    demo_ = new TempDir;
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", demo_->path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(demo_->path(), "demo").exitCode, 0);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static TempDir* demo_;
};

TempDir* DamagedList::demo_ = nullptr;

TEST_P(DamagedList, ListsInFullOrSaysWhatIsMissing) {
  const Damage& damage = GetParam();
  const LumoRun all = runLumo(demo_->path(), damage.command);
  ASSERT_EQ(all.exitCode, 0);
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(demo_->path())) {
    fs::copy_file(entry.path(), dir.path() + entry.path().filename().string());
    fs::last_write_time(dir.path() + entry.path().filename().string(),
                        fs::last_write_time(entry.path()));
  }
  overwrite(dir.path() + damage.file, damage.offset, damage.bytes);
  const LumoRun run = runLumo(dir.path(), damage.command);
  if (run.exitCode == 0) {
    EXPECT_EQ(numbersOf(run.out), numbersOf(all.out)) << run.err;
  } else {
    // Not a short list quietly: the records not listed are named.
    EXPECT_NE(run.err.find("Nicht lesbare S\xC3\xA4tze"), std::string::npos) << run.err;
  }
}

const std::string kLetters = "ABCDEFGH";
const std::string kZeros(4096, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedList,
    ::testing::Values(
        // The item count of a leaf: keys lost without any other sign.
        Damage{"LeafItemCount", "LUMODAT.IDX", 1518, kLetters, "list --all"},
        // A separator key of the root, and keys and references inside
        // leaves: searches land past keys, walks end early.
        Damage{"RootSeparator", "LUMODAT.IDX", 1525 + 35, kLetters, "list --all"},
        Damage{"RootSeparatorMonth", "LUMODAT.IDX", 1525 + 92, kLetters, "list --all"},
        Damage{"LeafKey", "LUMODAT.IDX", 1540, kLetters, "list --all"},
        Damage{"SecondLeaf", "LUMODAT.IDX", 3 * 1525 + 16, kLetters, "list --all"},
        Damage{"FourthLeaf", "LUMODAT.IDX", 4 * 1525 + 1479, kLetters, "list --all"},
        Damage{"LateLeafKey", "LUMODAT.IDX", 7217, kLetters, "list --all"},
        Damage{"LateLeafReference", "LUMODAT.IDX", 7579, kLetters, "list --all"},
        // The item count of a leaf of the area and department indexes,
        // under a list of one area or department: gone up, the leaf shows
        // keys of a later page at its end and the walk stops early; gone
        // down, it hides keys. Neither has a total to compare with.
        Damage{"AreaLeafCountUp", "LUMOBER.IDX", 1518, kLetters, "list --all --area 3"},
        Damage{"AreaSecondLeafCountUp", "LUMOBER.IDX", 3043, kLetters, "list --all --area 5"},
        Damage{"AreaLeafCountDown", "LUMOBER.IDX", 1525, "\x32", "list --all --area 3"},
        Damage{"DepartmentLeafCountUp", "LUMOABT.IDX", 1518, kLetters,
               "list --all --department 2"},
        Damage{"DepartmentSecondLeafCountUp", "LUMOABT.IDX", 3043, kLetters,
               "list --all --department 3"},
        Damage{"DepartmentLeafCountDown", "LUMOABT.IDX", 1525, "\x29",
               "list --all --department 2"},
        // A block of zeros in LUMO.TER: its records are named.
        Damage{"ZeroBlock", "LUMO.TER", 8192, kZeros, "list --all"},
        Damage{"ZeroBlockEarly", "LUMO.TER", 136, kZeros, "list --all"},
        Damage{"ZeroBlockSearch", "LUMO.TER", 8192, kZeros, "search '#'"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(DamagedStore, CheckAndRebuildAgreeOnRecordsGoneBad) {
  TempDir dir;
  fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  overwrite(dir.path() + "LUMO.TER", 136 * 10, kZeros);
  const LumoRun rebuild = runLumo(dir.path(), "rebuild");
  EXPECT_EQ(rebuild.exitCode, 3);
  EXPECT_NE(rebuild.err.find("Satz 10:"), std::string::npos) << rebuild.err;
  const LumoRun check = runLumo(dir.path(), "check");
  EXPECT_EQ(check.exitCode, 3);
  EXPECT_NE(check.out.find("Satz 10:"), std::string::npos) << check.out;
}

}  // namespace

namespace {

// A record whose day is the largest number a day can hold (a damaged file)
// is exported without any arithmetic overflowing (the sanitizer build ends
// the program at the first).
TEST(DamagedStore, ADayAtTheEndOfTheNumbersExportsInEveryForm) {
  TempDir dir;
  fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  overwrite(dir.path() + "LUMO.TER", 136 + 109, std::string("\xFF\xFF\xFF\x7F", 4));
  runLumo(dir.path(), "rebuild");
  for (const char* form : {"text", "lumorask", "rasktk2", "ics"}) {
    const LumoRun run =
        runLumo(dir.path(), std::string("export --all --form ") + form + " '" + dir.path() +
                                "out." + form + "'");
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << form << ": " << run.all();
  }
  const LumoRun list = runLumo(dir.path(), "list --all --json");
  EXPECT_TRUE(list.exitCode == 0 || list.exitCode == 3) << list.all();
}

}  // namespace

namespace {

// What the next writer's open puts right by itself is told as that, not as
// unusable files: the marker of a run that was killed, a LUMO.TER whose
// making was cut before its header.
TEST(CheckNotes, WhatTheNextOpenRepairsIsANoteWithExitZero) {
  TempDir dir;
  fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
  ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
  std::ofstream(dir.path() + "LUMOIDX.ALT").close();
  LumoRun check = runLumo(dir.path(), "check");
  EXPECT_EQ(check.exitCode, 0) << check.all();
  EXPECT_NE(check.out.find("Hinweis: Die Indexdateien sind nicht auf dem Stand"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("Keine Fehler gefunden."), std::string::npos) << check.out;
  const LumoRun json = runLumo(dir.path(), "check --json");
  EXPECT_EQ(json.out.rfind("{\"sound\":true,\"faults\":[],\"notes\":[\"", 0), 0u) << json.out;

  TempDir fresh;
  std::ofstream(fresh.path() + "LUMO.TER").close();
  check = runLumo(fresh.path(), "check");
  EXPECT_EQ(check.exitCode, 0) << check.all();
  EXPECT_NE(check.out.find("wurde nicht fertig angelegt"), std::string::npos) << check.out;
}

}  // namespace

namespace {

TEST(DamagedStore, RebuildAndCheckAgreeOnADamagedListFile) {
  for (const char* file : {"LUMO.ABT", "LUMO.BER"}) {
    TempDir dir;
    fs::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir.path(), "demo").exitCode, 0);
    std::ofstream(dir.path() + file, std::ios::binary) << "kein Listenkopf";
    const LumoRun rebuild = runLumo(dir.path(), "rebuild");
    EXPECT_EQ(rebuild.exitCode, 3) << file << ": " << rebuild.all();
    EXPECT_NE(rebuild.err.find("LUMO.ABT oder LUMO.BER ist besch"), std::string::npos);
    EXPECT_EQ(runLumo(dir.path(), "check").exitCode, 3) << file;
  }
}

}  // namespace
