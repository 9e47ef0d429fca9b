// Building and reading the "RASKTK2" clipboard form (clipboard_format.h):
// date, time, rule, duration and text of each appointment, without its
// department and area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/appointment_record.h"
#include "store/recurrence_rule.h"

// One 296-byte block per appointment, end mark -1 in the last, plus one
// trailing byte. Empty input gives an empty block.
std::string buildRasktk2Block(const std::vector<Appointment>& appointments);

struct Rasktk2Entry {
  bool last = false;
  std::int32_t date = 0;         // 0 when the key length is 0
  std::int16_t startTime = -1;   // -1: none
  bool timeValid = true;         // false: hour or minute bytes out of range
  RecurrenceRule rule;
  std::int16_t duration = 0;
  std::string text;              // at most 100 characters
};

// Reads the blocks one by one, stopping after the block marked last or
// where less than a whole block is left.
class Rasktk2Reader {
 public:
  explicit Rasktk2Reader(const std::string& block) : block_(block) {}
  bool next(Rasktk2Entry* entry);
  // Whether the block marked last was read.
  bool endMarkSeen() const { return done_; }

 private:
  const std::string& block_;
  std::size_t offset_ = 0;
  bool done_ = false;
};
