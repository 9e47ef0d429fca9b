// The two master-data records: a department ("Abteilung") and an area
// ("Bereich": a room, a person or a resource that appointments occupy).
//
// Names are Windows-1252 in memory. Ids are 0..32766 and unique within their
// own list; kNoId (32767) stands for "none" wherever an id is returned.
#pragma once

#include <cstdint>
#include <string>

using MasterId = std::int16_t;

constexpr MasterId kNoId = 32767;
constexpr std::size_t kMaxNameLength = 255;

struct Department {
  std::string name;
  MasterId id = 0;
};

// An area carries the defaults a new appointment of the area takes.
struct Area : Department {
  MasterId departmentId = 0;
  std::int16_t normalDuration = 5;  // minutes, 5..1440, a multiple of 5
  std::uint8_t symbol = 1;          // shown for the area in lists and printouts
};
