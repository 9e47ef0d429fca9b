// Taking a region's holidays into a calendar: the user's own holidays stay
// at the end, the change says what it does, the choice is remembered, and
// lumo calendar region does the same on the data directory. The series of
// an office follow the days off of its region.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar_definition.h"
#include "calendar/holiday_regions.h"
#include "calendar/region_holidays.h"
#include "common/scripted_prompts.h"
#include "settings/region_settings.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

const std::string kProgramDir = LUMO_PROGRAM_DIR;

HolidayRule dateRule(int dayOfYear, bool dayOff) {
  HolidayRule rule;
  rule.dayOff = dayOff ? 1 : 0;
  rule.letter = kRuleDate;
  rule.parameter = static_cast<std::int16_t>(dayOfYear);
  return rule;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A data directory with the shipped calendar and two holidays of the
// office's own: a company outing on 12 June and a renamed Silvester.
class RegionData : public ::testing::Test {
 protected:
  void SetUp() override {
    ScopedPrompts scope(scripted_);
    auto calendar = loadCalendar(kProgramDir + "G_KAL.GK3");
    ASSERT_TRUE(calendar);
    calendar->setFileName(dir_.path() + "G_KAL.GK3");
    std::vector<Holiday> holidays = calendar->holidays();
    holidays.insert(holidays.begin() + 2, {dateRule(163, true), "Betriebsausflug"});
    for (Holiday& holiday : holidays)
      if (holiday.name == "Silvester") holiday.name = "Jahresabschluss";
    calendar->setHolidays(holidays);
    ASSERT_TRUE(calendar->saveDefinition(false));
  }

  std::unique_ptr<Calendar> load() {
    ScopedPrompts scope(scripted_);
    return loadCalendar(dir_.path() + "G_KAL.GK3");
  }

  TempDir dir_;
  ScriptedPrompts scripted_;
};

TEST_F(RegionData, OwnHolidaysStayAtTheEndAndTheChangeSaysWhat) {
  auto calendar = load();
  ASSERT_TRUE(calendar);
  ScopedPrompts scope(scripted_);
  RegionChange change;
  ASSERT_TRUE(planRegionChange(*calendar, *findHolidayRegion("DE-BY"), dir_.path(), &change));
  ASSERT_EQ(change.kept.size(), 1u);
  EXPECT_EQ(change.kept[0].name, "Betriebsausflug");
  EXPECT_EQ(change.holidays.back().name, "Betriebsausflug");
  // Silvester's rule is a region's: the renamed day goes, Bavaria's comes.
  EXPECT_NE(std::find(change.removed.begin(), change.removed.end(), "Jahresabschluss"),
            change.removed.end());
  EXPECT_NE(std::find(change.added.begin(), change.added.end(), "Allerheiligen"),
            change.added.end());
  const std::string question = regionChangeQuestion(change);
  EXPECT_NE(question.find("Bayern (DE-BY)"), std::string::npos) << question;
  EXPECT_NE(question.find("Eigene Feiertage bleiben am Ende der Liste: Betriebsausflug."),
            std::string::npos)
      << question;
  EXPECT_NE(question.find("Es entfallen: Jahresabschluss"), std::string::npos) << question;
  EXPECT_NE(question.find("Neu arbeitsfrei: Heilige Drei K\xF6nige, Fronleichnam, "
                          "Mari\xE4 Himmelfahrt, Allerheiligen.\n"),
            std::string::npos)
      << question;
  EXPECT_EQ(question.find("Nicht mehr arbeitsfrei"), std::string::npos) << question;

  applyRegionChange(*calendar, change);
  EXPECT_TRUE(calendar->isModified());
  // Fronleichnam 2024 and the outing are free; the table was rebuilt.
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(30, 5, 2024)));
  EXPECT_TRUE(calendar->isFreeDayNumber(Calendar::dayNumberOf(12, 6, 2024)));

  // The same choice again changes nothing; another region keeps the outing.
  RegionChange again;
  ASSERT_TRUE(planRegionChange(*calendar, *findHolidayRegion("de-by"), dir_.path(), &again));
  EXPECT_FALSE(again.changes);
  ASSERT_TRUE(planRegionChange(*calendar, *findHolidayRegion("DE-NI"), dir_.path(), &again));
  EXPECT_EQ(again.endedDaysOff,
            std::vector<std::string>({"Heilige Drei K\xF6nige", "Fronleichnam",
                                      "Mari\xE4 Himmelfahrt", "Reformationstag (2017)",
                                      "Allerheiligen"}));
  EXPECT_EQ(again.newDaysOff, std::vector<std::string>({"Reformationstag (ab 2017)"}));
  applyRegionChange(*calendar, again);
  EXPECT_FALSE(calendar->isFreeDayNumber(Calendar::dayNumberOf(30, 5, 2024)));
  EXPECT_EQ(calendar->holidays().back().name, "Betriebsausflug");
  EXPECT_TRUE(scripted_.shown().empty());
}

TEST_F(RegionData, AMissingOrDamagedRegionFileLeavesTheCalendar) {
  auto calendar = load();
  ASSERT_TRUE(calendar);
  const std::vector<Holiday> before = calendar->holidays();
  ScopedPrompts scope(scripted_);
  // An office's own region file comes first; this one is damaged.
  ASSERT_EQ(::mkdir((dir_.path() + "Regionen").c_str(), 0755), 0);
  std::ofstream(dir_.path() + "Regionen/DE-HE.GK3", std::ios::binary) << "kaputt";
  RegionChange change;
  EXPECT_FALSE(planRegionChange(*calendar, *findHolidayRegion("DE-HE"), dir_.path(), &change));
  ASSERT_EQ(scripted_.shown().size(), 1u);
  EXPECT_NE(scripted_.shown()[0].text.find("DE-HE.GK3"), std::string::npos);
  EXPECT_FALSE(calendar->isModified());
  EXPECT_EQ(calendar->holidays().size(), before.size());
}

TEST(RegionList, EveryRegionHasItsFileAndAUniqueCode) {
  std::set<std::string> codes;
  for (const HolidayRegion& region : holidayRegions()) {
    EXPECT_TRUE(codes.insert(region.code).second) << region.code;
    EXPECT_FALSE(regionFileName(region, "").empty()) << region.code;
  }
  EXPECT_EQ(codes.size(), 1u + 16u + 1u + 9u + 1u + 26u);
  EXPECT_EQ(findHolidayRegion("ch-zh"), findHolidayRegion("CH-ZH"));
  EXPECT_EQ(findHolidayRegion("DE-XX"), nullptr);
  EXPECT_EQ(findHolidayRegion(""), nullptr);
}

TEST(RegionSettings, TheChoiceIsASectionOfItsOwn) {
  TempDir dir;
  const std::string path = dir.path() + "LumoRask.INI";
  std::ofstream(path, std::ios::binary) << "[LumoRask]\r\nArbeitBeginn=480\r\n";
  std::string code = "x";
  EXPECT_TRUE(readHolidayRegion(path, &code));
  EXPECT_EQ(code, "");
  EXPECT_TRUE(writeHolidayRegion(path, "AT-9"));
  EXPECT_EQ(slurp(path), "[LumoRask]\r\nArbeitBeginn=480\r\n\r\n[Feiertage]\r\nRegion=AT-9\r\n");
  EXPECT_TRUE(writeHolidayRegion(path, "CH-ZH"));
  EXPECT_TRUE(readHolidayRegion(path, &code));
  EXPECT_EQ(code, "CH-ZH");
}

// lumo calendar region on a data directory.
TEST_F(RegionData, LumoCalendarRegion) {
  LumoRun run = runLumo(dir_.path(), "calendar region");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Keine Region gew\xC3\xA4hlt\n");
  run = runLumo(dir_.path(), "calendar region LIST");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("\nCH-ZH\tZ\xC3\xBCrich\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nAT-9\tWien\n"), std::string::npos);

  run = runLumo(dir_.path(), "calendar region DE-BY");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Feiertage von Bayern (DE-BY): 24 der Region, 1 eigene\nBehalten: Betriebsausflug\n");
  EXPECT_NE(slurp(dir_.path() + "LumoRask.INI").find("[Feiertage]\nRegion=DE-BY"),
            std::string::npos);
  run = runLumo(dir_.path(), "days 2024-05-30 2024-05-30");
  EXPECT_NE(run.out.find("\t1\tFronleichnam\n"), std::string::npos) << run.out;
  run = runLumo(dir_.path(), "--json calendar region");
  EXPECT_EQ(run.out, "{\"code\":\"DE-BY\",\"name\":\"Bayern\"}\n");
  run = runLumo(dir_.path(), "calendar region LIST");
  EXPECT_NE(run.out.find("\nDE-BY\tBayern\t*\n"), std::string::npos);

  // The file stays readable by any reader of the format: the outing last.
  auto calendar = load();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->holidays().back().name, "Betriebsausflug");
  EXPECT_EQ(calendar->holidayCountField(), static_cast<int>(calendar->holidays().size()));

  run = runLumo(dir_.path(), "calendar region DE-XX");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Unbekannte Region: DE-XX"), std::string::npos);
  run = runLumo(dir_.path(), "calendar zone");
  EXPECT_EQ(run.exitCode, 1);
}

// A weekly series on Thursdays that moves to the next working day, planned
// in Bavaria and in Lower Saxony across Fronleichnam (30 May 2024): a day
// off in one, a working day in the other.
TEST(RegionSeries, WorkingDayAfterFollowsTheRegion) {
  const struct {
    const char* region;
    const char* planned;
  } cases[] = {
      {"DE-BY", "2\t2024-05-31\n"},
      {"DE-NI", "2\t2024-05-30\n3\t2024-06-06\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::ofstream(dir.path() + "G_KAL.GK3", std::ios::binary) << slurp(kProgramDir + "G_KAL.GK3");
    ASSERT_EQ(runLumo(dir.path(), std::string("calendar region ") + c.region).exitCode, 0);
    ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(dir.path(), "areas add Raum --department 0").exitCode, 0);
    ASSERT_EQ(runLumo(dir.path(),
                      "add --date 2024-05-23 --time 10:00 --duration 60 --area 0 "
                      "--rule kind=8,p1=1,p2=3,mode=1 --text Jour")
                  .exitCode,
              0);
    const LumoRun run = runLumo(dir.path(), "plan --until 2024-06-08");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.planned) << c.region;
  }
}

}  // namespace
