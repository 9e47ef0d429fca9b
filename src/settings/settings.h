// The values the program keeps in LumoRask.INI: working hours, print
// margins and options, the print font and the character set. One `Settings`
// exists for the run; it is read at start (settings_file.h) and each dialog
// writes back only its own keys.
#pragma once

#include <cstdint>
#include <string>

#include "common/character_set.h"

// Minutes since midnight; -1 is "no time". Which pair applies to a day is
// the scheduler's business.
struct WorkingHours {
  std::int16_t workdayStart = 480;
  std::int16_t workdayEnd = 1080;
  std::int16_t saturdayStart = 480;
  std::int16_t saturdayEnd = 720;
  std::int16_t freeDayStart = 0;
  std::int16_t freeDayEnd = 0;
};

// The logical font record of the print font. A height of 0 means that no
// print font has been chosen yet.
struct PrinterFont {
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t escapement = 0;
  std::int16_t orientation = 0;
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 1;
  std::string faceName;  // at most 31 characters
};

constexpr std::size_t kMaxFaceNameLength = 31;

// What the printouts show of the areas.
enum class PrintAreas : std::int16_t { none = 0, names = 1, symbols = 2 };

struct Settings {
  WorkingHours workingHours;
  std::int16_t marginLeft = 5;  // millimetres
  std::int16_t marginRight = 5;
  std::int16_t marginTop = 10;
  std::int16_t marginBottom = 10;
  bool printDepartment = true;
  // 0, 1 or 2 (PrintAreas); a hand-edited file may hold another value,
  // which the printouts treat as 1.
  std::int16_t printAreas = 1;
  PrinterFont printerFont;
  CharacterSet characterSet = CharacterSet::ascii;
};
