#include "settings/sync_settings.h"

#include <cstdlib>

#include "settings/ini_file.h"
#include "settings/ini_file_io.h"

namespace {

constexpr int kMaxAreaId = 32766;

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

SyncSettings syncSettingsOf(const IniFile& ini) {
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
  return s;
}

}  // namespace

bool readSyncSettings(const std::string& path, SyncSettings* settings) {
  IniFile ini;
  const bool read = loadIniFile(path, &ini);
  *settings = syncSettingsOf(ini);
  return read;
}

bool writeSyncSettings(const std::string& path, const SyncSettings& settings) {
  IniFile ini;
  if (!loadIniFile(path, &ini)) return false;
  // The collections the file names now, from the text just read: those no
  // longer mapped are emptied.
  const SyncSettings before = syncSettingsOf(ini);
  ini.setValue(kSyncSection, "Server", oneLine(settings.serverUrl));
  ini.setValue(kSyncSection, "Benutzer", oneLine(settings.user));
  ini.setValue(kSyncSection, "Intervall", std::to_string(settings.intervalMinutes));
  for (const auto& [id, url] : before.collectionOf)
    if (!settings.collectionOf.count(id)) ini.setValue(kSyncSection, "Bereich" + std::to_string(id), "");
  for (const auto& [id, url] : settings.collectionOf)
    ini.setValue(kSyncSection, "Bereich" + std::to_string(id), oneLine(url));
  return writeIniFile(path, ini);
}
