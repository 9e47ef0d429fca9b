// The holiday regions that ship with the program: every German state,
// Austria and its states, Switzerland and its cantons, each known by its
// ISO 3166-2 code ("DE-BY", "AT-9", "CH-ZH"; the countries as "DE", "AT",
// "CH"). A region's holidays live in a definition file of its own,
// Regionen/CODE.GK3, written by the build from data/regions/CODE.txt and
// installed beside the shipped G_KAL.GK3.
#pragma once

#include <string>
#include <vector>

struct HolidayRegion {
  const char* code;  // ISO 3166-2
  const char* name;  // Windows-1252, e.g. "Th\xFCringen"
};

constexpr const char* kRegionFolder = "Regionen/";

// Every region, countries first within their group, then the states in the
// order of their codes.
const std::vector<HolidayRegion>& holidayRegions();

// The region of `code` (compared without regard to the case of a-z), or
// null.
const HolidayRegion* findHolidayRegion(const std::string& code);

// "Bayern (DE-BY)", Windows-1252.
std::string regionTitle(const HolidayRegion& region);

// The definition file of the region: Regionen/CODE.GK3 of `programDir`
// when it has one (an office may keep its own), else the one shipped with
// the program; "" when there is none.
std::string regionFileName(const HolidayRegion& region, const std::string& programDir);
