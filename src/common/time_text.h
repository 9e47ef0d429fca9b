// Times of day as text: minutes since midnight on the five-minute grid,
// shown as "HH:MM", with -1 standing for "no time".
#pragma once

#include <cstdint>
#include <string>

// The minute value that means "no time of day".
constexpr std::int16_t kNoTime = -1;

// -1 gives ""; otherwise hour and minute as two digits each, joined by ":"
// (485 gives "08:05"). Values outside 0..1439 other than -1 are shown the
// same way, which is how the original behaved; callers keep them in range.
std::string formatTimeOfDay(std::int16_t minutes);

// Reads a time typed by the user: blanks are dropped, leading characters are
// skipped up to the first digit or "-", the hour runs to the first other
// character, that character is a separator, and the rest is the minute.
// The hour must be 0..23, the minute 0..59 and a multiple of 5. The empty
// text is valid and gives -1. An invalid text shows the box "Ungültige
// Zeitangabe (5-min.-Raster)!" through prompts() and returns false;
// `*minutes` is then left unchanged.
bool parseTimeOfDay(const std::string& text, std::int16_t* minutes);

// The same reading without the box, for callers that report on their own
// (the command line, for example).
bool readTimeOfDay(const std::string& text, std::int16_t* minutes);
