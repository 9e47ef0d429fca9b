// Fuzzes the time-of-day parser: no crash, and an accepted time lies on the
// five-minute grid of one day and reads back from its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/time_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::int16_t minutes = 12345;
  const bool quiet = readTimeOfDay(text, &minutes);
  std::int16_t shown = 12345;
  if (parseTimeOfDay(text, &shown) != quiet) std::abort();
  if (!quiet) {
    if (minutes != 12345 || shown != 12345) std::abort();
    return 0;
  }
  if (minutes != shown) std::abort();
  if (minutes != kNoTime && (minutes < 0 || minutes > 1435 || minutes % 5 != 0)) std::abort();
  std::int16_t again = 12345;
  if (!readTimeOfDay(formatTimeOfDay(minutes), &again) || again != minutes) std::abort();
  return 0;
}
