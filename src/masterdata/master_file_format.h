// The layout of the department file LUMO.ABT and the area file LUMO.BER.
//
// Both files are read by the DOS edition too, so the layout is fixed to the
// byte. All numbers are little-endian.
//
// Header:
//   offset  size  meaning
//   0       2     count: number of entries that follow (signed)
//   2       2     capacity of the list when written, at least count (signed)
//   4       2     growth of the list, 10 (signed)
//   6             count entries, back to back
//
// Entry:
//   size  meaning
//   2     type tag (unsigned): 10014 (1E 27) department, 10015 (1F 27) area;
//         0 is an empty entry with nothing after it (never written)
//   1     length L of the name, 0..255
//   L     the name, no terminator; code page 850 with the "ASCII" setting,
//         Windows-1252 with "ANSI"
//   2     id (signed)
//   2     departmentId (signed; areas only)
//   2     normalDuration in minutes (signed; areas only)
//   1     symbol (unsigned; areas only)
//
// A department entry is 5 + L bytes, an area entry 10 + L bytes. The
// department file holds only tag 10014, the area file only tag 10015.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/file_names.h"

constexpr std::uint16_t kDepartmentTag = 10014;
constexpr std::uint16_t kAreaTag = 10015;
constexpr std::uint16_t kEmptyEntryTag = 0;

constexpr std::size_t kListHeaderSize = 6;
constexpr std::size_t kDepartmentEntryFixedSize = 5;
constexpr std::size_t kAreaEntryFixedSize = 10;
