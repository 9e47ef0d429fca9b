// Fuzz target for the search pattern compiler and matcher: any typed pattern
// and any text must compile and match without a crash or a hang, and the
// properties the search window relies on must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/file_names.h"
#include "views/text_search.h"

// Input layout: byte 0 holds the flags (bit 0: ignore case), then the
// pattern up to the first byte 0xFF, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool ignoreCase = (data[0] & 1) != 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\xff');
  const std::string typed = rest.substr(0, split);
  const std::string text = split == std::string::npos ? std::string() : rest.substr(split + 1);

  const SearchPattern pattern = compilePattern(typed, ignoreCase);
  if (pattern.bytes.size() > kMaxPatternLength) std::abort();
  const bool matched = matchesText(text, pattern, ignoreCase);

  // Case-folding the text must not change the answer when case is ignored.
  if (ignoreCase && matchesText(upperAscii(text), pattern, true) != matched) std::abort();
  // A match may be followed by anything: appending text keeps a match, as
  // long as the text stays within the length the matcher looks at.
  if (matched && text.size() < kMaxPatternLength &&
      !matchesText(text + "z", pattern, ignoreCase))
    std::abort();
  return 0;
}
