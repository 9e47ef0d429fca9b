// The holiday regions against an independent list: for every region and
// every year from 1995 to 2060, the weekdays that `lumo days` gives as free
// on the region's definition file must be the public holidays the Python
// package `holidays` (0.10.1) gives, written once into
// data/region_days_off.txt by data/region_reference.py. Weekends are free
// anyway and are not compared.
// Where the law and that package part, the table below says so and why.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/holiday_regions.h"
#include "calendar/region_holidays.h"
#include "common/scripted_prompts.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFromYear = 1995;
constexpr int kToYear = 2060;

// Days on which the region's file and the package part on purpose, in the
// years firstYear..lastYear: either a day off of the region's file that the
// package lacks (named by the region's holiday on it), or a day the package
// gives that is no day off by the law (named by its MMDD).
struct Disagreement {
  const char* code;
  int firstYear;
  int lastYear;
  const char* holidayHere;  // free here only: the name of our holiday (UTF-8)
  int monthDayThere;        // free in the package only: MMDD
  const char* why;
};

// The package (0.10.1, of 2020) knows nothing decided after it and has a
// few slips in Switzerland. Austria's states have no days off of their own
// (their patron days are school holidays), as the package has it too.
const Disagreement kDisagreements[] = {
    {"DE-BE", 2025, 2025, "Tag der Befreiung", 0,
     "8 May 2025, 80 years since the end of the war: a day off in Berlin by the law of 2024, "
     "after the package"},
    {"DE-MV", 2023, kToYear, "Internationaler Frauentag", 0,
     "Mecklenburg-Vorpommern made 8 March a day off from 2023, after the package"},
    {"CH-GE", kFromYear, kToYear, "Genfer Bettag", 0,
     "the Jeune genevois (Thursday after the first Sunday of September) is a public holiday "
     "of Geneva; the package lacks it"},
    {"CH-GE", kFromYear, kToYear, nullptr, 102,
     "2 January is no public holiday in Geneva (the package counts it)"},
    {"CH-GE", kFromYear, kToYear, nullptr, 1212,
     "the Escalade (12 December) is a feast, not a public holiday of Geneva"},
    {"CH-GL", 2039, 2039, "N\xC3\xA4" "felser Fahrt", 407,
     "Easter on 10 April: the first Thursday of April is Maundy Thursday, so the Fahrt moves "
     "to 14 April; the package moves it only when Good Friday is the first Friday of April"},
    {"CH-GL", 2050, 2050, "N\xC3\xA4" "felser Fahrt", 407, "as in 2039"},
};

// CODE -> year -> the package's days (MMDD).
using Reference = std::map<std::string, std::map<int, std::set<int>>>;

const Reference& reference() {
  static const Reference table = [] {
    Reference result;
    std::ifstream in(std::string(LUMO_SOURCE_DIR) + "tests/calendar/data/region_days_off.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string code;
      int year = 0;
      fields >> code >> year;
      std::set<int>& days = result[code][year];
      for (int day = 0; fields >> day;) days.insert(day);
    }
    return result;
  }();
  return table;
}

// What `lumo days` says of every day from 1995 to 2060 on a data directory
// whose G_KAL.GK3 is the region's file: per year, the weekdays it gives as
// free (MMDD) with the names of their holidays.
struct LumoDays {
  std::map<int, std::map<int, std::string>> freeWeekdays;
  int lines = 0;
};

LumoDays lumoDaysOf(const HolidayRegion& region) {
  TempDir dir;
  {
    std::ifstream in(regionFileName(region, ""), std::ios::binary);
    std::ofstream(dir.path() + "G_KAL.GK3", std::ios::binary) << in.rdbuf();
  }
  const LumoRun run = runLumo(dir.path(), "days " + std::to_string(kFromYear) + "-01-01 " +
                                              std::to_string(kToYear) + "-12-31");
  EXPECT_EQ(run.exitCode, 0) << region.code << ": " << run.err;
  LumoDays result;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line); ++result.lines) {
    // ISO date, day number, weekday, day of year, week, two counts, free, names.
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() < 8 || fields[7] != "1" || fields[2] == "5" || fields[2] == "6") continue;
    const int year = std::stoi(fields[0].substr(0, 4));
    const int monthDay = std::stoi(fields[0].substr(5, 2)) * 100 + std::stoi(fields[0].substr(8, 2));
    result.freeWeekdays[year][monthDay] = fields.size() > 8 ? fields[8] : "";
  }
  return result;
}

class RegionReference : public ::testing::TestWithParam<HolidayRegion> {};

TEST_P(RegionReference, WeekdaysOffMatchThePackage) {
  const HolidayRegion& region = GetParam();
  ScriptedPrompts scripted;
  ScopedPrompts scope(scripted);
  std::vector<Holiday> holidays;
  ASSERT_TRUE(readRegionHolidays(regionFileName(region, ""), &holidays)) << region.code;
  const auto found = reference().find(region.code);
  ASSERT_NE(found, reference().end()) << region.code << " is missing from the reference";
  const LumoDays lumo = lumoDaysOf(region);
  ASSERT_EQ(lumo.lines, Calendar::dayNumberOf(31, 12, kToYear) -
                            Calendar::dayNumberOf(1, 1, kFromYear) + 1);

  std::set<const Disagreement*> used;
  for (int year = kFromYear; year <= kToYear; ++year) {
    // The per-year table records four holidays a day; a fifth would be lost.
    std::map<int, int> perDay;
    for (const Holiday& holiday : holidays) {
      const int n = Calendar::holidayDayOfYear(holiday.rule, year);
      if (n < 1 || n > Calendar::daysInYear(year)) continue;
      EXPECT_LE(++perDay[n], kHolidaysPerDay) << region.code << " " << year << " day " << n;
    }
    const auto days = found->second.find(year);
    ASSERT_NE(days, found->second.end()) << region.code << " " << year;
    const auto lumoYear = lumo.freeWeekdays.find(year);
    const std::map<int, std::string> none;
    const std::map<int, std::string>& freeHere =
        lumoYear == lumo.freeWeekdays.end() ? none : lumoYear->second;
    std::set<int> differing;
    for (const auto& [monthDay, names] : freeHere)
      if (!days->second.count(monthDay)) differing.insert(monthDay);
    for (int monthDay : days->second) {
      const int day = monthDay % 100, month = monthDay / 100;
      if (Calendar::weekdayOf(day, month, year) < 5 && !freeHere.count(monthDay))
        differing.insert(monthDay);
    }
    for (int monthDay : differing) {
      const bool here = freeHere.count(monthDay) != 0;
      const std::string names = here ? freeHere.at(monthDay) : std::string();
      const Disagreement* reason = nullptr;
      for (const Disagreement& d : kDisagreements) {
        if (region.code != std::string(d.code) || year < d.firstYear || year > d.lastYear)
          continue;
        if ((here && d.holidayHere != nullptr && names.find(d.holidayHere) != std::string::npos) ||
            (!here && d.monthDayThere == monthDay))
          reason = &d;
      }
      if (reason != nullptr) used.insert(reason);
      EXPECT_NE(reason, nullptr) << region.code << " " << year << " " << monthDay
                                 << (here ? " free here only (" + names + ")"
                                          : std::string(" free in the package only"));
    }
  }
  // Every excuse of the table is needed, so that a mended file or a newer
  // reference list cannot leave a stale one behind.
  for (const Disagreement& d : kDisagreements) {
    if (region.code != std::string(d.code)) continue;
    EXPECT_TRUE(used.count(&d)) << d.code << " " << d.firstYear << ": " << d.why;
  }
}

INSTANTIATE_TEST_SUITE_P(AllRegions, RegionReference, ::testing::ValuesIn(holidayRegions()),
                         [](const ::testing::TestParamInfo<HolidayRegion>& info) {
                           std::string name = info.param.code;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
