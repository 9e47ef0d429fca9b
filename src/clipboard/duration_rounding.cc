// Duration rounding of the paste.
#include "clipboard/duration_rounding.h"

std::int16_t roundedDuration(std::int16_t duration, bool up) {
  int q = duration / 5 * 5;
  int result = up ? q + 5 : (q == 0 ? 5 : q);
  // 32765 is the largest multiple of five in 16 bits; 32767 rounded up would otherwise give 32770.
  if (result > 32765) result = 32765;
  return static_cast<std::int16_t>(result);
}
