/*
 * Tests the deletion of departments and areas that appointments still refer to. A deletion asks
 * its DeletionChooser whether those appointments are to be removed, moved to another record or
 * left with the deletion cancelled, then changes the store, the lists in memory and the list files
 * together. Deleting a department also deletes its areas, each with a question of its own if it
 * has appointments. The fixture tests queue the answers and compare texts, messages and saved
 * lists; the last test repeats a deletion with a different write failing each time.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "masterdata/master_checks.h"
#include "masterdata/master_deletion.h"
#include "masterdata/master_files.h"
#include "common/string_table.h"
#include "store/appointment_list.h"
#include "store/appointment_store.h"
#include "support/temp_dir.h"

namespace {

// Answers from queues and records what was asked.
class QueuedChooser : public DeletionChooser {
 public:
  AffectedAction chooseAction(bool area, const std::string& name) override {
    asked.push_back((area ? "area " : "department ") + name);
    // An empty queue cancels, so a question the test didn't expect makes the deletion fail instead
    // of removing anything.
    if (actions.empty()) return AffectedAction::cancel;
    const AffectedAction action = actions.front();
    actions.pop_front();
    return action;
  }
  MasterId chooseTarget(bool) override {
    ++targetsAsked;
    // kNoId stands for a target dialog that was cancelled. The call is counted first, so a
    // cancelled choice counts too.
    if (targets.empty()) return kNoId;
    const MasterId target = targets.front();
    targets.pop_front();
    return target;
  }

  std::deque<AffectedAction> actions;
  std::deque<MasterId> targets;
  std::vector<std::string> asked;
  int targetsAsked = 0;
};

// The department is the area's own; the appointments of an area may carry a different one.
Area makeArea(const char* name, MasterId id, MasterId department) {
  Area area;
  area.name = name;
  area.id = id;
  area.departmentId = department;
  area.normalDuration = 30;
  return area;
}

class MasterDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ids no longer equal positions, as after earlier deletions.
    data_.departments.add({"Verkauf", 5});
    data_.departments.add({"Lager", 1});
    data_.areas.add(makeArea("Kunde", 3, 5));
    data_.areas.add(makeArea("Halle", 0, 1));
    data_.areas.add(makeArea("Theke", 7, 5));
    store_ = AppointmentStore::open(dir_.path());
    ASSERT_TRUE(store_);
  }

  // Department and area are set independently and are not looked up in data_. The ASSERT ends this
  // helper only, not the calling test.
  void addAppointment(MasterId department, MasterId area, const char* text) {
    Appointment appointment = Appointment::makeNew(2460000, department);
    appointment.record.area = area;
    appointment.record.startTime = -1;
    appointment.record.setText(text);
    ASSERT_TRUE(store_->storeAppointment(appointment));
  }

  std::vector<std::string> textsOfArea(MasterId area) {
    AppointmentList list;
    // The range from 0 to the largest 32-bit number takes in each day. EXPECT is used because
    // ASSERT can't return from a function with a result.
    EXPECT_TRUE(store_->listByArea(list, area, 0, 2147483647));
    std::vector<std::string> texts;
    for (const Appointment& a : list.entries()) texts.push_back(a.record.textString());
    return texts;
  }

  std::vector<std::string> textsOfDepartment(MasterId department) {
    AppointmentList list;
    EXPECT_TRUE(store_->listByDepartment(list, department, 0, 2147483647));
    std::vector<std::string> texts;
    for (const Appointment& a : list.entries()) texts.push_back(a.record.textString());
    return texts;
  }

  // The order of these members matters, as they are destroyed from the last to the first: the
  // store goes while the scripted prompts are still in place and its directory still exists.
  // promptScope_ refers to recorder_ and so has to follow it.
  TempDir dir_;
  ScriptedPrompts recorder_;
  ScopedPrompts promptScope_{recorder_};
  MasterData data_;
  std::unique_ptr<AppointmentStore> store_;
  QueuedChooser chooser_;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(MasterDeletionTest, TheLastRecordStays) {
  MasterData single;
  single.departments.add({"Verkauf", 0});
  single.areas.add(makeArea("Kunde", 0, 0));
  // Refused before the chooser is asked and before a file is written, as the checks at the end of
  // this test show.
  EXPECT_FALSE(deleteDepartment(*store_, single, dir_.path(), 0, chooser_));
  EXPECT_FALSE(deleteArea(*store_, single, dir_.path(), 0, chooser_));
  EXPECT_EQ(single.departments.count(), 1);
  EXPECT_EQ(single.areas.count(), 1);
  ASSERT_EQ(recorder_.shown().size(), 2u);
  EXPECT_EQ(recorder_.shown()[0].text, stringText(52));
  EXPECT_EQ(recorder_.shown()[1].text, stringText(55));
  EXPECT_TRUE(chooser_.asked.empty());
  EXPECT_FALSE(fileSystem().exists(departmentFilePath(dir_.path())));
}

TEST_F(MasterDeletionTest, NothingAffectedAsksNothing) {
  // "Leer" has neither appointments nor areas, so there is nothing to ask. The shortened list is
  // still saved at once: loading it from the directory finds two departments and no id 2.
  data_.departments.add({"Leer", 2});
  EXPECT_TRUE(deleteDepartment(*store_, data_, dir_.path(), 2, chooser_));
  EXPECT_TRUE(chooser_.asked.empty());
  EXPECT_EQ(data_.departments.count(), 2);
  DepartmentList saved;
  ASSERT_TRUE(loadDepartmentList(dir_.path(), &saved));
  EXPECT_EQ(saved.count(), 2);
  EXPECT_EQ(saved.indexOf(2), -1);
}

TEST_F(MasterDeletionTest, AreaWithDeletedAppointments) {
  addAppointment(5, 3, "eins");
  addAppointment(5, 3, "zwei");
  addAppointment(5, 7, "bleibt");
  chooser_.actions = {AffectedAction::remove};
  EXPECT_TRUE(deleteArea(*store_, data_, dir_.path(), 3, chooser_));
  EXPECT_EQ(chooser_.asked, Texts{"area Kunde"});
  EXPECT_TRUE(textsOfArea(3).empty());
  EXPECT_EQ(textsOfArea(7), Texts{"bleibt"});
  EXPECT_EQ(data_.areas.indexOf(3), -1);
  EXPECT_FALSE(store_->dirty());  // the deletion is accepted at once
}

TEST_F(MasterDeletionTest, AreaMovedAfterChoosingItselfFirst) {
  addAppointment(5, 3, "wandert");
  chooser_.actions = {AffectedAction::move};
  // Area 3 is the one being deleted, so the first choice brings message 66 and a second question;
  // 0, Halle, is then accepted.
  chooser_.targets = {3, 0};
  EXPECT_TRUE(deleteArea(*store_, data_, dir_.path(), 3, chooser_));
  EXPECT_EQ(chooser_.targetsAsked, 2);
  ASSERT_EQ(recorder_.shown().size(), 1u);
  EXPECT_EQ(recorder_.shown()[0].text, stringText(66));
  EXPECT_EQ(textsOfArea(0), Texts{"wandert"});
  // The department of a moved appointment stays as it was.
  EXPECT_EQ(textsOfDepartment(5), Texts{"wandert"});
}

TEST_F(MasterDeletionTest, CancelChangesNothing) {
  addAppointment(5, 3, "eins");
  for (int round = 0; round < 2; ++round) {
    // Cancelled in the first question, then in the choice of the target.
    chooser_.actions = {round == 0 ? AffectedAction::cancel : AffectedAction::move};
    EXPECT_FALSE(deleteDepartment(*store_, data_, dir_.path(), 5, chooser_));
    EXPECT_EQ(data_.departments.count(), 2);
    EXPECT_EQ(data_.areas.count(), 3);
    EXPECT_EQ(textsOfDepartment(5), Texts{"eins"});
  }
  // The lists were never saved by this test, so a department file could only come from the
  // cancelled deletion.
  EXPECT_FALSE(fileSystem().exists(departmentFilePath(dir_.path())));
}

TEST_F(MasterDeletionTest, DepartmentMovedThenItsAreasDeleted) {
  addAppointment(5, 3, "kunde");
  addAppointment(5, 7, "theke");
  addAppointment(1, 0, "halle");
  // The department's appointments go to Lager; then Kunde and Theke are
  // deleted in list order, the first moving its appointment to Halle, the
  // second deleting its.
  chooser_.actions = {AffectedAction::move, AffectedAction::move, AffectedAction::remove};
  // One queue serves all target questions in turn: 5 is Verkauf itself and is refused with message
  // 65, 1 is Lager for the department's appointments, and 0 is Halle for Kunde's. Theke removes
  // its appointment and needs no target.
  chooser_.targets = {5, 1, 0};
  EXPECT_TRUE(deleteDepartment(*store_, data_, dir_.path(), 5, chooser_));
  EXPECT_EQ(recorder_.shown().size(), 1u);  // 65 for choosing Verkauf itself
  EXPECT_EQ(recorder_.shown()[0].text, stringText(65));
  EXPECT_EQ(chooser_.asked, (Texts{"department Verkauf", "area Kunde", "area Theke"}));
  EXPECT_TRUE(textsOfDepartment(5).empty());
  EXPECT_EQ(textsOfArea(0), (Texts{"halle", "kunde"}));
  EXPECT_TRUE(textsOfArea(7).empty());
  ASSERT_EQ(data_.departments.count(), 1);
  EXPECT_EQ(data_.departments.at(0).id, 1);
  ASSERT_EQ(data_.areas.count(), 1);
  EXPECT_EQ(data_.areas.at(0).id, 0);

  // Read back from disk, to show that both list files were written and not just the lists in
  // memory changed.
  MasterData saved;
  ASSERT_TRUE(loadLists(dir_.path(), &saved));
  EXPECT_EQ(saved.departments.count(), 1);
  EXPECT_EQ(saved.areas.count(), 1);
}

TEST_F(MasterDeletionTest, FixedChoicesDoNotLoop) {
  addAppointment(5, 3, "eins");
  // The first pair answers for departments, the second for areas. A fixed answer would be the same
  // at each repetition, so an unusable target, the record itself or the unknown 99, has to end the
  // deletion instead of asking again.
  FixedDeletionChoices same({AffectedAction::move, 3}, {AffectedAction::move, 3});
  EXPECT_FALSE(deleteArea(*store_, data_, dir_.path(), 3, same));
  EXPECT_EQ(textsOfArea(3), Texts{"eins"});

  FixedDeletionChoices missing({AffectedAction::move, 99}, {AffectedAction::move, 99});
  EXPECT_FALSE(deleteArea(*store_, data_, dir_.path(), 3, missing));
  EXPECT_EQ(textsOfArea(3), Texts{"eins"});

  FixedDeletionChoices remove({AffectedAction::remove, kNoId}, {AffectedAction::remove, kNoId});
  EXPECT_TRUE(deleteArea(*store_, data_, dir_.path(), 3, remove));
  EXPECT_TRUE(textsOfArea(3).empty());
}

// A full disk at any write of a deletion: the deletion fails and leaves
// everything as it was, or succeeds whole. Every write, from the first on,
// is failed once in turn.
class FullDiskDeletion : public ::testing::TestWithParam<bool> {};

TEST_P(FullDiskDeletion, LeavesTheWholeChangeOrNone) {
  const bool department = GetParam();
  // Puts each appointment's number, text, department and area into one string, so that two states
  // can be compared as a whole; a changed record number shows up as well.
  const auto stateOf = [](AppointmentStore& store) {
    std::string state;
    AppointmentList list;
    EXPECT_TRUE(store.listByDate(list, 0, 2147483647));
    for (const Appointment& a : list.entries()) {
      state += std::to_string(a.recordNumber) + ":" + a.record.textString() + "/" +
               std::to_string(a.record.department) + "/" + std::to_string(a.record.area) + " ";
    }
    return state;
  };
  // before is taken in the first round and after from the first deletion that succeeds. Later
  // rounds have to match them exactly, which works because each round builds the same data in a
  // new directory.
  std::string before, after;
  for (int n = 1;; ++n) {
    TempDir dir;
    ScriptedPrompts prompts;  // declines every retry
    ScopedPrompts scope(prompts);
    MasterData data;
    data.departments.add({"Verkauf", 5});
    data.departments.add({"Lager", 1});
    data.areas.add(makeArea("Kunde", 3, 5));
    data.areas.add(makeArea("Halle", 0, 1));
    data.areas.add(makeArea("Theke", 7, 5));
    ASSERT_TRUE(saveList(dir.path(), data.departments));
    ASSERT_TRUE(saveList(dir.path(), data.areas));
    auto store = AppointmentStore::open(dir.path());
    ASSERT_TRUE(store);
    store->leaveOutRunBackup();
    for (int i = 0; i < 6; ++i) {
      // T1, T3 and T5 get department 5; T1, T2, T4 and T5 get area 3. Either kind of deletion thus
      // has several appointments to change, and a fault can fall between two of them.
      Appointment a = Appointment::makeNew(2460000 + i, i % 2 ? 5 : 1);
      a.record.area = i % 3 == 0 ? 0 : 3;
      a.record.setText("T" + std::to_string(i));
      ASSERT_TRUE(store->storeAppointment(a));
    }
    if (before.empty()) before = stateOf(*store);
    ASSERT_EQ(stateOf(*store), before);

    PosixFileSystem posix;
    FaultFileSystem faults(posix);
    bool deleted = false;
    {
      // The faults are in place for the deletion alone. The setup above and the reading back below
      // use the normal file system, so n counts from the deletion's own first write.
      ScopedFileSystem faulty(faults);
      faults.failAt(FaultFileSystem::Op::write, n, kIoWriteFault);
      FixedDeletionChoices choices({AffectedAction::move, 1}, {AffectedAction::move, 0});
      deleted = department ? deleteDepartment(*store, data, dir.path(), 5, choices)
                           : deleteArea(*store, data, dir.path(), 3, choices);
    }
    // If the deletion made fewer than n writes, the fault was not reached. With 8 writes, for
    // example, round 9 counts 8, runs undisturbed and is the last.
    const bool faultHit = faults.count(FaultFileSystem::Op::write) >= n;
    const std::string now = stateOf(*store);
    MasterData onDisk;
    // The lists are loaded from disk, because the list files have to agree with the store and not
    // just the lists in memory.
    ASSERT_TRUE(loadLists(dir.path(), &onDisk));
    const bool listChanged = department ? !onDisk.departments.findById(5)
                                        : !onDisk.areas.findById(3);
    // A deletion may succeed although a write failed; then the whole change has to be there, the
    // same as in any other successful round.
    if (deleted) {
      EXPECT_TRUE(listChanged) << "write " << n;
      if (after.empty()) after = now;
      EXPECT_EQ(now, after) << "write " << n;
      EXPECT_NE(now, before);
    } else {
      EXPECT_FALSE(listChanged) << "write " << n;
      EXPECT_EQ(now, before) << "write " << n;
      // A failed deletion must leave the record in the lists in memory too, or they would differ
      // from the files.
      EXPECT_TRUE(department ? data.departments.findById(5) : data.areas.findById(3));
    }
    store->closeStore(false);
    // Stops at the first failing round, since n has no upper limit of its own, or once the writes
    // are used up.
    if (HasFailure() || !faultHit) break;
  }
  // Guards against a loop in which no deletion succeeded, where the comparisons with after would
  // not have run at all.
  EXPECT_FALSE(after.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDiskDeletion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Department" : "Area";
                         });
