// The character-set switch cut by a crash after its n-th write, for every
// n: the next start reads every text as before, with the files all in the
// old set under the old setting or all in the new set under the new one,
// and the store checks clean.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_files.h"
#include "settings/character_set_change.h"
#include "settings/character_set_journal.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Holds the texts one start of the program would see. The comparison depends on order, so lost,
// doubled or swapped entries count as differences too.
struct Texts {
  std::vector<std::string> departments, areas, appointments;
  bool operator==(const Texts& other) const {
    return departments == other.departments && areas == other.areas &&
           appointments == other.appointments;
  }
};

// Starts a run on `dir` as the programs do and reads every text.
Texts readEverything(const std::string& dir, CharacterSet* set) {
  Texts texts;
  Settings settings;
  // The settings come first because they name the set in which lists and records must be read. The
  // result is not checked: the base directory has no ini file, and the defaults then apply.
  readSettings(settingsFilePath(dir), &settings);
  *set = settings.characterSet;
  ScopedCharacterSet scope(settings.characterSet);
  MasterData data;
  EXPECT_TRUE(loadLists(dir, &data));
  for (const Department& d : data.departments.records()) texts.departments.push_back(d.name);
  for (const Area& a : data.areas.records()) texts.areas.push_back(a.name);
  auto store = AppointmentStore::open(dir);
  EXPECT_NE(store, nullptr);
  // A store that fails to open has been reported above. The incomplete texts then make the
  // caller's comparison fail as well, without a null access.
  if (!store) return texts;
  store->forEachRecord([&](const Appointment& a) {
    // Returning true asks for the next record.
    texts.appointments.push_back(a.record.textString());
    return true;
  });
  store->closeStore(false);
  return texts;
}

// copy_file gives the target a new write time, so the old one is set afterwards to keep the copy
// like its source in this respect too. The target path must end in a separator, since the file
// name is simply appended.
void copyWithStamps(const std::string& from, const std::string& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to + entry.path().filename().string();
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    fs::last_write_time(target, fs::last_write_time(entry.path()));
  }
}

// SetUp builds one directory in the old set. The switches run on copies of it, so that each cut
// starts from the same files.
class CharacterSetCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In force just for SetUp. The later runs take their set from the settings they read, as a new
    // start would.
    ScopedCharacterSet scope(CharacterSet::ascii);
    MasterData data;
    data.departments.add({"B\xFCro M\xFCller", 0});  // Büro Müller
    Area area;
    area.name = "Frau Kr\xE4mer";  // Frau Krämer
    data.areas.add(area);
    ASSERT_TRUE(saveList(base_.path(), data.departments));
    ASSERT_TRUE(saveList(base_.path(), data.areas));
    auto store = AppointmentStore::open(base_.path());
    ASSERT_NE(store, nullptr);
    // Umlauts at the start, inside and doubled up, plus one text that is the same in both sets.
    for (const char* text : {"\xDC" "bergabe", "Gr\xFC\xDF" "e", "ohne Umlaut", "\xC4rger"}) {
      Appointment a = Appointment::makeNew(2460465, 0);
      a.record.startTime = -1;
      a.record.setText(text);
      ASSERT_TRUE(store->storeAppointment(a));
    }
    store->closeStore(false);
    CharacterSet set;
    // The reference is read by the same function as the later states, so both sides of the
    // comparison went through the same conversion.
    before_ = readEverything(base_.path(), &set);
    // Keeps a failed read from serving as the reference, since two empty results would compare
    // equal.
    ASSERT_EQ(before_.appointments.size(), 4u);
  }

  // One run of the switch to ANSI through `faults`.
  void switchOnce(const std::string& dir, FaultFileSystem& faults) {
    // Installed before anything is read, so that every write of the run counts towards the cut. It
    // ends with the function, and the restart that follows works on the normal file system.
    ScopedFileSystem scope(faults);
    Settings settings;
    readSettings(settingsFilePath(dir), &settings);
    ScopedCharacterSet set(settings.characterSet);
    MasterData data;
    loadLists(dir, &data);
    auto store = AppointmentStore::open(dir);
    if (!store) return;
    // The result is ignored because a cut run is meant to fail; what counts is the state of the
    // directory afterwards.
    changeCharacterSet(CharacterSet::ansi, settings, dir, data, store.get());
    store->closeStore(false);
  }

  TempDir base_;
  PosixFileSystem posix_;
  ScriptedPrompts prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
  Texts before_;
};

TEST_F(CharacterSetCrashTest, EveryCutLeavesAllOldOrAllNew) {
  int total = 0;
  {
    // A run without a cut comes first. It shows that the switch works and tells how many writes
    // there are to cut.
    TempDir dir;
    copyWithStamps(base_.path(), dir.path());
    FaultFileSystem faults(posix_);
    switchOnce(dir.path(), faults);
    total = faults.writesDone();
    CharacterSet set;
    EXPECT_EQ(readEverything(dir.path(), &set), before_);
    EXPECT_EQ(set, CharacterSet::ansi);
  }
  // Guards the loop below: with hardly any writes it would try next to no cuts and still pass.
  ASSERT_GT(total, 5);
  bool sawOld = false, sawNew = false;
  // Both ends are included. With n = 0 no write gets through and the old set remains; with n =
  // total all of them do and the new set is reached.
  for (int n = 0; n <= total; ++n) {
    SCOPED_TRACE("writes before the crash: " + std::to_string(n));
    TempDir dir;
    copyWithStamps(base_.path(), dir.path());
    {
      FaultFileSystem faults(posix_);
      faults.stopWritesAfter(n);
      switchOnce(dir.path(), faults);
    }
    CharacterSet set;
    EXPECT_EQ(readEverything(dir.path(), &set), before_);
    (set == CharacterSet::ansi ? sawNew : sawOld) = true;
    // Checked after the restart, not before: a cut may leave a journal and temporary files behind,
    // but once the program has started again nothing of them may remain.
    EXPECT_FALSE(characterSetChangePending(dir.path()));
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
    std::vector<std::string> faults;
    EXPECT_TRUE(checkRecordFile(dir.path() + kDataFileName, 136, &faults));
    EXPECT_TRUE(storeFilesAgree(dir.path()));
    EXPECT_TRUE(checkStoreKeys(dir.path(), &faults));
    // The checks above yield just true or false; this adds the first fault they described.
    if (!faults.empty()) ADD_FAILURE() << faults.front();
    // Stops at the first bad cut, whose number the trace gives. Failures recorded inside the
    // helpers count here as well.
    if (HasFailure()) break;
  }
  // Without these two a switch that took effect in no case, or whatever the cut, could pass the
  // loop.
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

}  // namespace
