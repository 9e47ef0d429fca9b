// One free time slot found by the free-slot search (scheduling/free_slots.h),
// as the store's questions offer it (store/store_questions.h).
//
// An appointment may start at any multiple of 5 minutes from `earliestStart`
// to `earliestStart + slack`.
#pragma once

#include <cstdint>

struct FreeSlot {
  std::int32_t day = 0;             // DayNumber
  std::int16_t earliestStart = 0;   // minutes since midnight
  std::int16_t slack = 0;           // minutes, >= 0

  bool operator==(const FreeSlot& o) const {
    return day == o.day && earliestStart == o.earliestStart && slack == o.slack;
  }
};
