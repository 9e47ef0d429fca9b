// lumo's --json output, read back with a JSON reader: appointments as named
// fields (the same object from list and search), and the fields of free,
// preview, check, departments, areas and hours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/json_reader.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// Fills a store with known departments, an area and appointments, then parses the JSON that lumo
// prints and checks it field by field. The fixture's two appointments are shared by its tests:
// record 1 has a time and a monthly rule, record 2 has no time and a rule tied to Easter. Its json
// method runs a command, expects success and hands back the parsed tree, which the tests then
// index by name or position. UmlautSearchTest stands apart, since it builds a new store for each
// character set and compares only the record numbers found.
class JsonOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3",
                               dir_.path() + "G_KAL.GK3");
    ASSERT_EQ(run("departments add Verwaltung").exitCode, 0);
    // Added second, so it gets id 1, which the appointment below refers to. The umlaut, and the
    // quotation marks and backslash in the next texts, must all survive the way through the shell,
    // the store and JSON.
    ASSERT_EQ(run("departments add 'B\xC3\xBCro'").exitCode, 0);
    ASSERT_EQ(run("areas add 'Raum \"Nord\"' --department 0 --duration 30").exitCode, 0);
    // The printed record number is checked at once because the tests address the appointments as 1
    // and 2.
    ASSERT_EQ(run("add --date 2027-01-15 --time 10:00 --duration 60 --area 0 --department 1 "
                  "--rule kind=3,p1=1,p2=-1,mode=-1,count=12 --text 'Abschluss \\ M\xC3\xBCller'")
                  .out,
              "1\n");
    ASSERT_EQ(run("add --date 2027-03-01 --area 0 --rule kind=10,holiday=Ostersonntag,offset=2 "
                  "--text Ostern")
                  .out,
              "2\n");
  }
  LumoRun run(const std::string& arguments) { return runLumo(dir_.path(), arguments); }
  JsonValue json(const std::string& arguments) {
    const LumoRun result = run(arguments);
    // EXPECT is used here since ASSERT cannot stand in a function that returns a value. After a
    // failure the caller still gets whatever was parsed.
    EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.err;
    JsonValue value;
    std::string error;
    EXPECT_TRUE(readJson(result.out, &value, &error)) << arguments << ": " << error << "\n"
                                                      << result.out;
    return value;
  }

  TempDir dir_;
};

TEST_F(JsonOutputTest, AppointmentsAreNamedFields) {
  const JsonValue list = json("list --all --json");
  ASSERT_EQ(list.kind, JsonValue::Kind::array);
  // Stops the test before the elements are indexed if the list has another length.
  ASSERT_EQ(list.size(), 2u);
  const JsonValue& timed = list[0];
  EXPECT_EQ(timed["record"].number, 1);
  EXPECT_EQ(timed["date"].text, "2027-01-15");
  EXPECT_EQ(timed["start"].text, "10:00");
  EXPECT_EQ(timed["duration"].number, 60);
  EXPECT_EQ(timed["area"]["id"].number, 0);
  EXPECT_EQ(timed["area"]["name"].text, "Raum \"Nord\"");
  // The appointment's own department, 1, is shown, although its area belongs to department 0.
  EXPECT_EQ(timed["department"]["id"].number, 1);
  EXPECT_EQ(timed["department"]["name"].text, "B\xC3\xBCro");
  EXPECT_EQ(timed["text"].text, "Abschluss \\ M\xC3\xBCller");
  const JsonValue& monthly = timed["rule"];
  EXPECT_EQ(monthly["kind"].number, 3);
  EXPECT_EQ(monthly["count"].number, 12);
  EXPECT_EQ(monthly["mode"].number, -1);
  EXPECT_EQ(monthly["p1"].number, 1);
  EXPECT_EQ(monthly["p2"].number, -1);
  // A parameter the rule was not given is left out, not written as null or 0.
  EXPECT_FALSE(monthly.has("p3"));
  // Only the beginning of the describe output is compared, cut to the field's length, so the line
  // end after it does not matter.
  EXPECT_EQ(monthly["description"].text,
            run("describe --rule kind=3,p1=1,p2=-1,mode=-1,count=12").out.substr(
                0, monthly["description"].text.size()));

  const JsonValue& untimed = list[1];
  EXPECT_EQ(untimed["date"].text, "2027-03-01");
  EXPECT_TRUE(untimed["start"].isNull());
  // Together with the line before, this demands that the field is present and holds null, which a
  // missing field would not satisfy.
  EXPECT_TRUE(untimed.has("start"));
  const JsonValue& easter = untimed["rule"];
  EXPECT_EQ(easter["kind"].number, 10);
  EXPECT_EQ(easter["holiday"].text, "Ostersonntag");
  EXPECT_EQ(easter["offset"].number, 2);
  // The rule was stored without a count, which shows as -1.
  EXPECT_EQ(easter["count"].number, -1);

  // search gives the same objects
  const JsonValue found = json("search --json m\xC3\xBCller");
  // The small m in the query finds "Müller" because search ignores case unless told otherwise.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["record"].number, 1);
  EXPECT_EQ(found[0]["text"].text, timed["text"].text);
  EXPECT_EQ(found[0]["rule"]["description"].text, monthly["description"].text);

  // An appointment without a rule has "rule": null; --json before the command counts too.
  ASSERT_EQ(run("add --date 2027-01-16 --area 0 --text Ohne").exitCode, 0);
  const JsonValue day = json("--json list --day --date 2027-01-16");
  ASSERT_EQ(day.size(), 1u);
  EXPECT_TRUE(day[0].has("rule"));
  EXPECT_TRUE(day[0]["rule"].isNull());
}

TEST_F(JsonOutputTest, OtherCommandsGiveFields) {
  const JsonValue slots = json("free --json --date 2027-01-15 --duration 60 --area 0");
  ASSERT_GE(slots.size(), 1u);
  EXPECT_EQ(slots[0]["date"].text, "2027-01-15");
  // The gap before the appointment at 10:00 begins at 08:00 and lasts 120 minutes. An hour fits if
  // it starts at 09:00 at the latest, which leaves 60 minutes of slack.
  EXPECT_EQ(slots[0]["earliest"].text, "08:00");
  EXPECT_EQ(slots[0]["latest"].text, "09:00");
  EXPECT_EQ(slots[0]["slack"].number, 60);

  // The first 2 is the record number, the second the number of dates wanted. The record's offset
  // of 2 puts its date two days after Easter Sunday, not on the stored 1 March.
  const JsonValue next = json("preview 2 --count 2 --json");
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0]["date"].text, "2027-03-30");  // Easter 2027 is on 28 March
  EXPECT_TRUE(next[0].has("holiday"));

  const JsonValue check = json("check --json");
  EXPECT_TRUE(check["sound"].boolean);
  // The field is expected to be an array even for a sound store.
  EXPECT_EQ(check["faults"].kind, JsonValue::Kind::array);

  const JsonValue departments = json("departments list --json");
  ASSERT_EQ(departments.size(), 2u);
  EXPECT_EQ(departments[1]["id"].number, 1);
  EXPECT_EQ(departments[1]["name"].text, "B\xC3\xBCro");

  const JsonValue areas = json("areas list --json");
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]["name"].text, "Raum \"Nord\"");
  // Here the department is the area's own, not the one given to the appointment in it.
  EXPECT_EQ(areas[0]["department"]["name"].text, "Verwaltung");
  EXPECT_EQ(areas[0]["duration"].number, 30);

  // Changed only now, since the free slots above rest on the hours from before. The six times are
  // start and end for workdays, Saturdays and free days, and "7:30" comes back as "07:30".
  ASSERT_EQ(run("hours 7:30 16:00 8:00 12:00 0:00 0:00").exitCode, 0);
  const JsonValue hours = json("hours --json");
  EXPECT_EQ(hours["workday"]["start"].text, "07:30");
  EXPECT_EQ(hours["workday"]["end"].text, "16:00");
  EXPECT_EQ(hours["saturday"]["end"].text, "12:00");
  EXPECT_EQ(hours["freeDay"]["start"].text, "00:00");
}

}  // namespace

namespace {

// Ignoring case folds the umlauts under both character sets of the store.
TEST(UmlautSearchTest, CaseIgnoredFindsUmlautsInBothCharacterSets) {
  for (const char* set : {"ASCII", "ANSI"}) {
    TempDir dir;
    std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3", dir.path() + "G_KAL.GK3");
    auto run = [&](const std::string& arguments) { return runLumo(dir.path(), arguments); };
    // Set before anything is added, so that all names and texts are stored under this character
    // set.
    ASSERT_EQ(run(std::string("charset ") + set).exitCode, 0);
    ASSERT_EQ(run("departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(run("areas add Raum --department 0").exitCode, 0);
    // The literal is split after the umlaut because "b" is a hexadecimal digit and would otherwise
    // be read as part of the escape.
    ASSERT_EQ(run("add --date 2027-01-15 --area 0 --text '\xC3\x9C" "bergabe B\xC3\xBCroger\xC3\xA4te'").out, "1\n");
    ASSERT_EQ(run("add --date 2027-01-15 --area 0 --text 'Herr M\xC3\xBCller'").out, "2\n");
    struct Case {
      const char* arguments;
      const char* found;  // the record numbers, one a line
    };
    // The first text starts with a capital umlaut and has small ones inside, so the queries need
    // folding in both directions. With --case the small umlaut no longer finds the capital one,
    // and the expected list is empty.
    const Case cases[] = {
        {"search \xC3\xBC" "bergabe", "1\n"},
        {"search B\xC3\x9CROGER\xC3\x84TE", "1\n"},
        {"search M\xC3\x9CLLER", "2\n"},
        {"search \xC3\xBC", "2\n1\n"},  // in list order
        {"search --case \xC3\xBC" "bergabe", ""},
        {"search --case M\xC3\xBCller", "2\n"},
    };
    for (const Case& c : cases) {
      const LumoRun result = run(std::string(c.arguments) + " --json");
      JsonValue hits;
      // A search without a hit must still print JSON that can be read.
      ASSERT_TRUE(readJson(result.out, &hits)) << set << " " << c.arguments << ": " << result.out;
      std::string numbers;
      for (const JsonValue& hit : hits.items)
        numbers += std::to_string(static_cast<int>(hit["record"].number)) + "\n";
      // Comparing the joined numbers checks the order of the hits as well as which ones were
      // found.
      EXPECT_EQ(numbers, c.found) << set << " " << c.arguments;
    }
  }
}

}  // namespace
