#include "settings/sync_settings.h"

#include <cstdlib>

#include "common/atomic_write.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "settings/ini_file.h"

namespace {

constexpr int kMaxAreaId = 32766;

bool loadIni(const std::string& path, IniFile* ini) {
  if (!fileSystem().exists(path)) {
    *ini = IniFile();
    return true;
  }
  std::string text;
  if (retryStep(path, [&] { return readWholeFile(path, &text); }) != kIoOk) return false;
  *ini = IniFile(text);
  return true;
}

// A line break in a value would end its line and start another key.
std::string oneLine(std::string value) {
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

bool readMinutes(const std::string& text, int* minutes) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int value = std::atoi(text.c_str());
  if (value > 1440) return false;
  *minutes = value;
  return true;
}

}  // namespace

bool readSyncSettings(const std::string& path, SyncSettings* settings) {
  IniFile ini;
  const bool read = loadIni(path, &ini);
  SyncSettings s;
  ini.value(kSyncSection, "Server", &s.serverUrl);
  ini.value(kSyncSection, "Benutzer", &s.user);
  std::string interval;
  if (ini.value(kSyncSection, "Intervall", &interval) && !readMinutes(interval, &s.intervalMinutes))
    s.intervalMinutes = 0;
  for (int id = 0; id <= kMaxAreaId; ++id) {
    std::string url;
    if (ini.value(kSyncSection, "Bereich" + std::to_string(id), &url) && !url.empty())
      s.collectionOf[static_cast<std::int16_t>(id)] = url;
  }
  *settings = s;
  return read;
}

bool writeSyncSettings(const std::string& path, const SyncSettings& settings) {
  IniFile ini;
  if (!loadIni(path, &ini)) return false;
  ini.setValue(kSyncSection, "Server", oneLine(settings.serverUrl));
  ini.setValue(kSyncSection, "Benutzer", oneLine(settings.user));
  ini.setValue(kSyncSection, "Intervall", std::to_string(settings.intervalMinutes));
  SyncSettings before;
  readSyncSettings(path, &before);
  for (const auto& [id, url] : before.collectionOf)
    if (!settings.collectionOf.count(id)) ini.setValue(kSyncSection, "Bereich" + std::to_string(id), "");
  for (const auto& [id, url] : settings.collectionOf)
    ini.setValue(kSyncSection, "Bereich" + std::to_string(id), oneLine(url));
  return writeFileAtomically(path, ini.text()) == kIoOk;
}
