// Bringing a pasted duration onto the five-minute grid.
#pragma once

#include <cstdint>

// q = duration div 5 x 5 (truncating); up gives q + 5, down gives q, or 5
// when q is 0. So 23 gives 25 or 20, and 3 gives 5 either way.
std::int16_t roundedDuration(std::int16_t duration, bool up);
