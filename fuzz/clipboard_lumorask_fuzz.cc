// Fuzz target for the paste of the "LUMORASK" clipboard form: any block,
// with any answers to the paste's questions, must paste without a crash, a
// hang or a read beyond the block, and everything stored must be an
// appointment the program could have made itself.
#include <cstddef>
#include <cstdint>

#include "support/paste_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return paste_fuzz::runPaste(data, size, &Paste::pasteLumorask);
}
