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

// The area id of a key "Bereich<id>" (0..32766, no leading zero), or -1.
int areaIdOfKey(const std::string& key) {
  static const char kPrefix[] = "bereich";
  constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
  if (key.size() <= kPrefixLength || key.size() > kPrefixLength + 5) return -1;
  for (std::size_t i = 0; i < kPrefixLength; ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i]) return -1;
  }
  const std::string digits = key.substr(kPrefixLength);
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  const int id = std::atoi(digits.c_str());
  return id <= kMaxAreaId && std::to_string(id) == digits ? id : -1;
}

SyncSettings syncSettingsOf(const IniFile& ini) {
  SyncSettings s;
  ini.value(kSyncSection, "Server", &s.serverUrl);
  ini.value(kSyncSection, "Benutzer", &s.user);
  std::string interval;
  if (ini.value(kSyncSection, "Intervall", &interval) && !readMinutes(interval, &s.intervalMinutes))
    s.intervalMinutes = 0;
  // Only the keys the file has, instead of asking for every possible id:
  // "Bereich" in any case and an id written as the program writes it.
  for (const std::string& key : ini.keys(kSyncSection)) {
    const int id = areaIdOfKey(key);
    std::string url;
    if (id >= 0 && !s.collectionOf.count(static_cast<std::int16_t>(id)) &&
        ini.value(kSyncSection, "Bereich" + std::to_string(id), &url) && !url.empty())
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
