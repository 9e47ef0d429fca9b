// Fuzz target for the index files: any bytes as an index file must be
// checked, opened, searched, stepped through and changed without a crash,
// a hang or a read beyond a page; the retry question is declined.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "store/index_file.h"
#include "store/store_checker.h"

namespace {

// Writes the input to a scratch file, passes it to checkIndexFile and then, if it opens as an
// index of ten-byte keys, walks and changes it. The faults found and the results of the changes
// are ignored, since only a crash, a hang or a sanitizer report counts. The page cache outlives
// the single input, while the file is removed after each one. The process id in its name keeps
// parallel runs apart.
std::string scratchPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/lumo_index_fuzz_" +
         std::to_string(::getpid()) + ".IDX";
}

// Wraps around the input so that short ones still fill ten bytes: with size 3 and at 13 the
// indices run 1, 2, 0, 1 and so on. Empty input gives zero bytes and avoids a modulo by zero.
IndexKey keyFrom(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint8_t bytes[10] = {};
  for (int i = 0; i < 10; ++i) bytes[i] = size ? data[(at + i) % size] : 0;
  return IndexKey::of(bytes, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchPath();
  static PageCache cache;
  cache.setup();
  ScriptedPrompts prompts(MessageResult::cancel);
  ScopedPrompts promptsScope(prompts);
  {
    std::unique_ptr<File> file;
    if (fileSystem().create(path, &file) != kIoOk) return 0;
    if (size) file->writeAt(0, data, size);
    file->close();
  }
  std::vector<std::string> faults;
  checkIndexFile(path, 10, true, &faults);
  {
    IndexFile index(cache);
    // Some keys count as held by records, so that the checks of the pages
    // a walk leaves run on any bytes too.
    index.setStoredKeyTest([](const IndexEntry& entry) { return entry.reference % 2 == 1; });
    if (index.open(path, 10, true) == kIoOk) {
      IndexEntry entry;
      int steps = 0;
      for (index.stepForward(&entry); index.keyFound() && steps < 100000; ++steps) {
        index.stepForward(&entry);
      }
      for (index.stepBack(&entry), steps = 0; index.keyFound() && steps < 100000; ++steps) {
        index.stepBack(&entry);
      }
      for (std::size_t i = 0; i < 8; ++i) {
        const IndexKey key = keyFrom(data, size, i * 13);
        index.seekFirstNotBelow(key, &entry);
        index.stepBack(&entry);
        index.insertKey(static_cast<std::int32_t>(i + 1), key);
        index.removeKey(static_cast<std::int32_t>(i + 2), keyFrom(data, size, i * 7));
      }
      index.close();
    }
  }
  fileSystem().remove(path);
  return 0;
}
