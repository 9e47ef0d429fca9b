// The layout of the calendar definition file G_KAL.GK3, shared by its
// reader and its writer.
//
// A flat sequence of bytes, little-endian, no padding:
//   offset size  meaning
//   0      1     signature length, always 65
//   1      65    signature: " LumoRask Kalenderdefinition GK3 - Signaturzeile
//                der Datei 1991." (64 characters, leading blank) and 0x1A
//   66     1     kind letter: 'G' plain calendar, 'E' with substitute days
//   67     1     weekdayCount, number of weekday names (7)
//   68     1     monthCount, number of month names (12)
//   69     2     holidayCount, signed
//   71     1     weekend day 1, weekday number 0-6 (0 = Monday)
//   72     1     weekend day 1 active: 1 = free, 0 = not
//   73     1     weekend day 2
//   74     1     weekend day 2 active
//   75     ...   weekdayCount texts (Monday first), monthCount texts (January
//                first), holidayCount holiday names; each text is one
//                length byte and that many bytes in code page 850
//   ...    11 x holidayCount  the holiday rules (holiday_rule.h), in the
//                order of the names
#pragma once

#include <cstddef>

#include "common/file_names.h"

constexpr std::size_t kHeaderSize = 75;
constexpr std::size_t kSignatureLengthOffset = 0;
constexpr std::size_t kSignatureOffset = 1;
constexpr std::size_t kSignatureLength = 65;
constexpr std::size_t kKindOffset = 66;
constexpr std::size_t kWeekdayCountOffset = 67;
constexpr std::size_t kMonthCountOffset = 68;
constexpr std::size_t kHolidayCountOffset = 69;
constexpr std::size_t kWeekendDay1Offset = 71;
constexpr std::size_t kWeekendActive1Offset = 72;
constexpr std::size_t kWeekendDay2Offset = 73;
constexpr std::size_t kWeekendActive2Offset = 74;

// The signature text without its trailing 0x1A.
constexpr char kSignatureText[] =
    " LumoRask Kalenderdefinition GK3 - Signaturzeile der Datei 1991.";
constexpr unsigned char kSignatureEnd = 0x1A;
