// Conversion of holiday rules to and from their stored bytes.
#include "calendar/holiday_rule.h"

namespace {

// Puts the bytes together low byte first on any host, then reinterprets them as signed: FE FF
// becomes -2, the distance of Good Friday from Easter.
std::int16_t readInt16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void writeInt16(std::int16_t value, unsigned char* p) {
  const auto bits = static_cast<std::uint16_t>(value);
  p[0] = static_cast<unsigned char>(bits & 0xFF);
  p[1] = static_cast<unsigned char>(bits >> 8);
}

}  // namespace

// Compares every stored field, also those the rule's letter does not use, so rules that give the
// same days can still differ.
bool HolidayRule::operator==(const HolidayRule& other) const {
  return dayOff == other.dayOff && firstYear == other.firstYear &&
         lastYear == other.lastYear && letter == other.letter &&
         parameter == other.parameter && reserved == other.reserved &&
         weekday == other.weekday;
}

// Reads by offset because the struct's memory layout may contain padding. Values are not checked
// here; holidayDayOfYear returns 0 for an unknown letter.
HolidayRule holidayRuleFromBytes(const unsigned char* bytes) {
  HolidayRule rule;
  rule.dayOff = bytes[0];
  rule.firstYear = readInt16(bytes + 1);
  rule.lastYear = readInt16(bytes + 3);
  rule.letter = static_cast<char>(bytes[5]);
  rule.parameter = readInt16(bytes + 6);
  rule.reserved = readInt16(bytes + 8);
  rule.weekday = bytes[10];
  return rule;
}

void holidayRuleToBytes(const HolidayRule& rule, unsigned char* bytes) {
  bytes[0] = rule.dayOff;
  writeInt16(rule.firstYear, bytes + 1);
  writeInt16(rule.lastYear, bytes + 3);
  bytes[5] = static_cast<unsigned char>(rule.letter);
  writeInt16(rule.parameter, bytes + 6);
  writeInt16(rule.reserved, bytes + 8);
  bytes[10] = rule.weekday;
}

std::string holidayRuleBytes(const HolidayRule& rule) {
  unsigned char bytes[kHolidayRuleSize];
  holidayRuleToBytes(rule, bytes);
  // The explicit length is needed because the bytes can contain zeros, which would end a C string
  // early.
  return std::string(reinterpret_cast<const char*>(bytes), kHolidayRuleSize);
}
