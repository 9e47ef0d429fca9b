// The chosen holiday region in LumoRask.INI, section "Feiertage":
//   Region=CODE     the ISO 3166-2 code of the region whose holidays the
//                   calendar took last ("DE-BY"); empty or missing = none
// Writing changes only this key and keeps every other line of the file.
#pragma once

#include <string>

constexpr const char* kRegionSection = "Feiertage";

// The remembered code as written, "" when there is none; false when the
// file exists but could not be read. A code the program does not know is
// given back as it stands (the caller decides how to show it).
bool readHolidayRegion(const std::string& path, std::string* code);
bool writeHolidayRegion(const std::string& path, const std::string& code);
