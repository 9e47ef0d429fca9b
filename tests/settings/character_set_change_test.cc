/*
 * Runs the switch of the stored character set on a small data directory and checks the result code
 * as well as the bytes left on disk. The fixture saves two lists and two appointments under the
 * old set, with file access going through a layer that can be told to fail. Texts in memory stay
 * in ANSI, and the set in force decides how they are converted on their way to the files. A switch
 * therefore has to bring the lists, the records, the ini file and the set in force over together,
 * or leave all of them as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_file_writer.h"
#include "masterdata/master_files.h"
#include "settings/character_set_change.h"
#include "settings/settings_file.h"
#include "store/appointment_io.h"
#include "store/appointment_store.h"
#include "support/temp_dir.h"

namespace {

// Uses EXPECT because ASSERT needs a function that returns void. After a failed read the caller
// still gets a string, and the test is marked as failed.
std::string contentsOf(const std::string& path) {
  std::string contents;
  EXPECT_EQ(readWholeFile(path, &contents), kIoOk) << path;
  return contents;
}

// The stored bytes of a record's text, without conversion.
std::string storedText(AppointmentStore& store, std::int32_t number) {
  Appointment appointment;
  appointment.recordNumber = number;
  // ANSI is the form texts have in memory, so asking for it leaves the bytes as they lie on disk:
  // \x9A for the capital U umlaut under the old set, \xDC after the switch.
  EXPECT_EQ(readAppointment(store.dataFile(), CharacterSet::ansi, &appointment), kIoOk);
  return appointment.record.textString();
}

// The order of the members matters. They are destroyed in reverse, so the store goes first, while
// the file system, the prompts and the character set it was opened with are still in place.
class CharacterSetChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every file, the store's included, goes through the fault layer.
    data_.departments.add({"\xDC" "bersee", 0});  // Übersee
    Area area;
    // The literal is split because C is a hex digit, which the escape \xDC would otherwise take
    // in.
    area.name = "R\xDC" "CKRUF";  // RÜCKRUF
    data_.areas.add(area);
    ASSERT_TRUE(saveList(dir_.path(), data_.departments));
    ASSERT_TRUE(saveList(dir_.path(), data_.areas));
    store_ = AppointmentStore::open(dir_.path());
    ASSERT_TRUE(store_);
    // Stored in this order the two become records 1 and 2, the numbers the tests read back. The
    // second has no umlaut and must come through a switch unchanged.
    for (const char* text : {"\xDC" "bung", "ohne"}) {
      Appointment appointment = Appointment::makeNew(2460000, 0);
      appointment.record.startTime = -1;
      appointment.record.setText(text);
      ASSERT_TRUE(store_->storeAppointment(appointment));
    }
  }

  std::string iniPath() const { return settingsFilePath(dir_.path()); }

  TempDir dir_;
  PosixFileSystem posix_;
  FaultFileSystem faulty_{posix_};
  ScopedFileSystem fsScope_{faulty_};
  ScriptedPrompts recorder_;
  ScopedPrompts promptScope_{recorder_};
  ScopedCharacterSet charset_{CharacterSet::ascii};
  Settings settings_;
  MasterData data_;
  std::unique_ptr<AppointmentStore> store_;
};

}  // namespace

TEST_F(CharacterSetChangeTest, AsciiToAnsiConvertsEveryText) {
  // Makes sure the old bytes really are on disk, otherwise the check after the switch would prove
  // nothing.
  ASSERT_EQ(storedText(*store_, 1), "\x9A" "bung");
  EXPECT_EQ(changeCharacterSet(CharacterSet::ansi, settings_, dir_.path(), data_, store_.get()),
            CharacterSetChange::done);
  EXPECT_EQ(storedCharacterSet(), CharacterSet::ansi);
  EXPECT_EQ(storedText(*store_, 1), "\xDC" "bung");
  EXPECT_EQ(storedText(*store_, 2), "ohne");
  EXPECT_EQ(contentsOf(departmentFilePath(dir_.path())),
            encodeDepartmentList(data_.departments, CharacterSet::ansi));
  EXPECT_NE(contentsOf(areaFilePath(dir_.path())).find("R\xDC" "CKRUF"), std::string::npos);
  Settings back;
  ASSERT_TRUE(readSettings(iniPath(), &back));
  EXPECT_EQ(back.characterSet, CharacterSet::ansi);
  EXPECT_FALSE(store_->dirty());
}

TEST_F(CharacterSetChangeTest, TheSettingInForceTouchesNoFile) {
  const std::string departments = contentsOf(departmentFilePath(dir_.path()));
  EXPECT_EQ(changeCharacterSet(CharacterSet::ascii, settings_, dir_.path(), data_, store_.get()),
            CharacterSetChange::unchanged);
  // Neither an ini file nor a copy ending in ~ may exist: asking for the set already in force
  // returns before any file is begun.
  EXPECT_FALSE(fileSystem().exists(iniPath()));
  EXPECT_FALSE(fileSystem().exists(dir_.path() + "LUMO.AB~"));
  EXPECT_EQ(contentsOf(departmentFilePath(dir_.path())), departments);
}

TEST_F(CharacterSetChangeTest, FailedRecordWriteUndoesTheChange) {
  const std::string departments = contentsOf(departmentFilePath(dir_.path()));
  const std::string areas = contentsOf(areaFilePath(dir_.path()));
  // A write of the converted copies fails: no file changes, the old
  // setting stays.
  faulty_.failAt(FaultFileSystem::Op::write, 3, kIoWriteFault);
  EXPECT_EQ(changeCharacterSet(CharacterSet::ansi, settings_, dir_.path(), data_, store_.get()),
            CharacterSetChange::recordsFailed);
  // The setting lives in three places, the set in force, the settings object and the ini file.
  // After a failure all three must still agree with the unconverted data; a missing ini file
  // stands for the old set.
  EXPECT_EQ(storedCharacterSet(), CharacterSet::ascii);
  EXPECT_EQ(settings_.characterSet, CharacterSet::ascii);
  EXPECT_EQ(storedText(*store_, 1), "\x9A" "bung");
  EXPECT_EQ(contentsOf(departmentFilePath(dir_.path())), departments);
  EXPECT_EQ(contentsOf(areaFilePath(dir_.path())), areas);
  EXPECT_FALSE(fileSystem().exists(iniPath()));
}
