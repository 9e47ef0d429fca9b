// The 11-byte holiday rule: how the day of a holiday is found in any year.
// It is stored as such in the calendar definition file and copied into the
// recurrence rules that refer to a holiday.
//
// Byte layout (little-endian):
//   offset size  meaning
//   0      1     day-off flag: 1 = the day is free, 0 = the holiday is shown only
//   1      2     first year, signed; 0 = no lower limit
//   3      2     last year, signed; 0 = no upper limit
//   5      1     rule letter: 'A', 'O', 'D', 'W' or 'S'
//   6      2     parameter, signed: day distance ('A', 'O') or day of the
//                year in a common year ('D', 'W'); unused for 'S'
//   8      2     reserved; kept as read and written back unchanged
//   10     1     weekday, 0 = Monday ('W' only)
#pragma once

#include <cstdint>
#include <string>

constexpr int kHolidayRuleSize = 11;

// Rule letters.
constexpr char kRuleAdvent = 'A';     // distance from the first Sunday of Advent
constexpr char kRuleEaster = 'O';     // distance from Easter Sunday
constexpr char kRuleDate = 'D';       // fixed day and month
constexpr char kRuleWeekday = 'W';    // first given weekday on or after a date
constexpr char kRuleLeapDay = 'S';    // 29 February of leap years

struct HolidayRule {
  std::uint8_t dayOff = 0;
  std::int16_t firstYear = 0;
  std::int16_t lastYear = 0;
  char letter = 0;
  std::int16_t parameter = 0;
  std::int16_t reserved = 0;
  std::uint8_t weekday = 0;

  bool isDayOff() const { return dayOff != 0; }
  bool operator==(const HolidayRule& other) const;
  bool operator!=(const HolidayRule& other) const { return !(*this == other); }
};

// Reads a rule from `bytes` (at least kHolidayRuleSize of them).
HolidayRule holidayRuleFromBytes(const unsigned char* bytes);
// Writes the rule's kHolidayRuleSize bytes to `bytes`.
void holidayRuleToBytes(const HolidayRule& rule, unsigned char* bytes);
// The rule's 11 bytes as a string, for writers that append.
std::string holidayRuleBytes(const HolidayRule& rule);

// One entry of the calendar's holiday list. Its index in that list
// identifies it in the per-year holiday table.
struct Holiday {
  HolidayRule rule;
  std::string name;  // Windows-1252, up to 255 characters
};
