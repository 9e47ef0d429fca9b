// Reading and writing lumo's file arguments.
#include "cli/stream_arguments.h"

#include <cstdio>

#include "cli/command.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"

bool readInputArgument(const std::string& name, std::string* text, std::size_t limit) {
  if (name == "-") {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      text->append(buffer, n);
      if (text->size() > limit) break;
    }
    if (std::ferror(stdin)) {
      printError("Fehler beim Lesen: -");
      return false;
    }
    return true;
  }
  const IoCode code = readWholeFile(name, text);
  if (code != kIoOk) {
    printError(ansiToUtf8(ioErrorText(code)) + ": " + name);
    return false;
  }
  return true;
}

bool writeOutputArgument(const std::string& name, const std::string& text) {
  if (name == "-") {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
  }
  return writeFileAtomically(name, text) == kIoOk;
}
