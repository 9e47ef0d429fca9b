/*
 * Moves an IniFile between disk and memory; a missing file loads as an empty one, so that the
 * first write of a setting can create it.
 */
#include "settings/ini_file_io.h"

#include "common/atomic_write.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "settings/ini_file.h"

bool loadIniFile(const std::string& path, IniFile* ini) {
  if (!fileSystem().exists(path)) {
    *ini = IniFile();
    return true;
  }
  std::string text;
  if (retryStep(path, [&] { return readWholeFile(path, &text); }) != kIoOk) return false;
  *ini = IniFile(text);
  return true;
}

bool writeIniFile(const std::string& path, const IniFile& ini) {
  return writeFileAtomically(path, ini.text()) == kIoOk;
}
