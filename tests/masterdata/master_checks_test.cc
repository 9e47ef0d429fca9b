/*
 * Tests the rules for department and area records before they are stored, and the lists that hold
 * them. The checks take a list, the id of the record being edited and the typed text, and return a
 * message number, with 0 for accepted input. Message display and list errors are observed through
 * ScriptedPrompts, which records them while a ScopedPrompts is in place. The list tests cover free
 * ids, lookups that find nothing, defaults of new records and the limits of capacity.
 */
#include <gtest/gtest.h>

#include "common/scripted_prompts.h"
#include "masterdata/master_checks.h"
#include "masterdata/master_data.h"
#include "common/string_table.h"

namespace {

// The names are single-byte text, where \xFC is one character. The ids 0, 1 and 4 leave a gap, so
// an id and a position can't be mixed up unnoticed.
DepartmentList departments() {
  DepartmentList list;
  list.add({"Verkauf", 0});
  list.add({"Lager", 1});
  list.add({"B\xFCro", 4});  // Büro
  return list;
}

AreaList areas() {
  AreaList list;
  Area labor;
  labor.name = "Labor";
  labor.id = 2;
  list.add(labor);
  Area kunde;
  kunde.name = "Kunde";
  kunde.id = 5;
  list.add(kunde);
  return list;
}

}  // namespace

TEST(MasterChecks, DepartmentNames) {
  const DepartmentList list = departments();
  // id is the record that gets the name, kNoId a new one. A record is not compared with itself:
  // "LAGER" is refused for id 0 but accepted for id 1, which is Lager.
  const struct {
    MasterId id;
    const char* name;
    int message;
  } cases[] = {
      {0, "", kMsgNoName},
      {0, "LAGER", kMsgDepartmentExists},      // other capitals, same name
      {0, "lager", kMsgDepartmentExists},
      {1, "LAGER", 0},                         // its own name in other capitals
      {0, "B\xDCRO", 0},                       // BÜRO: umlauts are not case-folded
      {kNoId, "Verkauf", kMsgDepartmentExists},
      {kNoId, "Versand", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(checkDepartmentName(list, c.id, c.name), c.message) << c.name;
}

TEST(MasterChecks, AreaDurationComesFirst) {
  const AreaList list = areas();
  // Accepted durations are multiples of 5 from 5 to 1440 minutes, a whole day: 7 fails the step,
  // and 1445 fits the step but exceeds the day. Blanks around the number are ignored.
  const struct {
    MasterId id;
    const char* name;
    const char* duration;
    int message;
    int minutes;
  } cases[] = {
      {2, "Labor", "0", kMsgBadDuration, 0},
      {2, "Labor", "3", kMsgBadDuration, 0},
      {2, "Labor", "7", kMsgBadDuration, 0},
      {2, "Labor", "1445", kMsgBadDuration, 0},
      {2, "Labor", "-5", kMsgBadDuration, 0},
      {2, "Labor", "zehn", kMsgBadDuration, 0},
      {2, "Labor", "", kMsgBadDuration, 0},
      {2, "Labor", "99999999999999", kMsgBadDuration, 0},
      {2, "", "7", kMsgBadDuration, 0},        // the duration is reported before the name
      {2, "", "30", kMsgNoName, 0},
      {2, "KUNDE", "30", kMsgAreaExists, 0},
      {2, "Labor", "5", 0, 5},
      {2, "Labor", "1440", 0, 1440},
      {5, "Kunde", " 30 ", 0, 30},
  };
  for (const auto& c : cases) {
    std::int16_t minutes = 0;
    EXPECT_EQ(checkArea(list, c.id, c.name, c.duration, &minutes), c.message)
        << c.name << " " << c.duration;
    // minutes is compared for accepted input only; the table makes no promise about it after a
    // refusal.
    if (c.message == 0) {
      EXPECT_EQ(minutes, c.minutes) << c.duration;
    }
  }
}

TEST(MasterChecks, MessagesCarryTheirIcons) {
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  showMasterMessage(kMsgDepartmentExists);
  showMasterMessage(kMsgAreaExists);
  showMasterMessage(kMsgBadDuration);
  ASSERT_EQ(recorder.shown().size(), 3u);
  EXPECT_EQ(recorder.shown()[0].text, stringText(51));
  EXPECT_EQ(recorder.shown()[0].caption, "Achtung!");
  EXPECT_EQ(recorder.shown()[0].icon, MessageIcon::stop);
  EXPECT_EQ(recorder.shown()[1].icon, MessageIcon::exclamation);
  EXPECT_EQ(recorder.shown()[2].text, stringText(57));
}

TEST(MasterList, LookupsAndIds) {
  DepartmentList list;
  EXPECT_EQ(nextFreeId(list), 0);
  list.add({"a", 0});
  list.add({"b", 1});
  list.add({"c", 3});
  // The lowest gap is taken, not the highest id plus one: with 0, 1 and 3 in use the result is 2.
  EXPECT_EQ(nextFreeId(list), 2);
  EXPECT_EQ(nameOf(list, 3), "c");
  EXPECT_EQ(nameOf(list, 2), "");
  const AreaList a = areas();
  // areas() sets no symbol, so the 1 is the default of Area. An unknown id gives a blank.
  EXPECT_EQ(symbolOf(a, 5), 1);
  EXPECT_EQ(symbolOf(a, 9), ' ');
}

TEST(MasterList, NewRecordsAndOrder) {
  MasterData data;
  // Without any department there is no first one to take, and the id falls back to 0.
  EXPECT_EQ(newArea(data).departmentId, 0);
  data.departments.add({"Zentrale", 7});
  data.departments.add({"Anbau", 2});
  const Area area = newArea(data);
  EXPECT_EQ(area.departmentId, 7);  // the first of the list, not the lowest id
  EXPECT_EQ(area.normalDuration, 5);
  EXPECT_EQ(area.symbol, 1);
  EXPECT_EQ(newDepartment(data).id, 0);
  EXPECT_EQ(data.departments.at(0).name, "Zentrale");
  ASSERT_TRUE(data.departments.removeAt(0));
  EXPECT_EQ(data.departments.at(0).name, "Anbau");
}

TEST(MasterList, FullListAndBadIndexGiveTheListError) {
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  DepartmentList list;
  // Room for two records and no growth: the third add fails, and so does removing index 5. Each
  // shows one message and leaves the two records alone.
  list.setLayout(2, 0);
  EXPECT_TRUE(list.add({"a", 0}));
  EXPECT_TRUE(list.add({"b", 1}));
  EXPECT_FALSE(list.add({"c", 2}));
  EXPECT_FALSE(list.removeAt(5));
  EXPECT_EQ(list.count(), 2);
  ASSERT_EQ(recorder.shown().size(), 2u);
  EXPECT_EQ(recorder.shown()[0].text, "Listenfehler!");

  DepartmentList growing;
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(growing.add({"x", static_cast<MasterId>(i)}));
  // A list with the default layout grows as needed and ahead of its count: 25 records end in room
  // for 30.
  EXPECT_EQ(growing.capacity(), 30);
}
