// The sync's keys in LumoRask.INI, section "Synchronisation":
//   Server=URL        the CalDAV address (https, or http to this computer)
//   Benutzer=NAME     the user name on the server
//   Intervall=MIN     minutes between background syncs of the desktop
//                     program; 0 = only on demand
//   Bereich<id>=URL   the collection chosen for an area (optional)
// The password is never kept here. Writing changes only these keys and
// keeps every other line of the file (settings_file.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>

constexpr const char* kSyncSection = "Synchronisation";

struct SyncSettings {
  std::string serverUrl;  // UTF-8
  std::string user;       // UTF-8
  int intervalMinutes = 0;
  std::map<std::int16_t, std::string> collectionOf;
};

// A missing file or section gives the defaults; false when the file exists
// but could not be read. An interval that is not a number from 0 to 1440
// reads as 0.
bool readSyncSettings(const std::string& path, SyncSettings* settings);
// Writes the keys; area keys of areas no longer mapped are emptied.
bool writeSyncSettings(const std::string& path, const SyncSettings& settings);
