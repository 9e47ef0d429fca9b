// What the sync remembers between runs: the file LUMOSYNC.DAT beside the
// store, which the DOS edition never opens.
//
// It maps each area to its calendar collection (with the collection's sync
// token), each synchronised appointment (by UID) to its resource on the
// server (href, ETag) together with a fingerprint of what the appointment
// was at the last sync, and it keeps the conflicts that wait for the user,
// the server versions the user chose to ignore, and the resources whose
// local application was under way when a run ended (so that the next run
// finds what it already stored).
//
// File format (UTF-8 text, lines ending in LF, fields separated by TAB;
// "%", TAB, CR, LF and every byte below 0x20 in a field are written as %XX):
//   line 1:     "LUMOSYNC 3" ("LUMOSYNC 2": without copy and skipped lines;
//               "LUMOSYNC 1": also fingerprints made without an untimed
//               appointment's duration; both read, and written back as
//               version 3)
//   server      URL                      the server the state belongs to
//   home        URL                      its calendar home
//   collection  AREA  URL  TOKEN         TOKEN "" before the first fetch
//   item        UID  AREA  URL  ETAG  FINGERPRINT(16 hex)  FLAGS: "s" for a
//               dated copy of a series from the server, "u" for one sent
//               since the collection's sync token was taken ("", "s", "u")
//   conflict    KIND  AREA  URL  ETAG  UID  KIND = clash | both | deletedHere
//               | deletedThere
//   ignore      URL  ETAG                server version kept out ("meine behalten")
//   pending     URL                      being applied locally
//   copy        URL  ETAG  OFFSET  LENGTH  where LUMOSYNC.ICS keeps the
//               server's own text of that resource (server_copies.h)
//   window      DAY                      the day the series were last expanded
//               for (their window starts there)
//   skipped     URL  AREA  ETAG  WHY     a resource that could not be taken
//               (too large, unreadable): asked for again at every run
// Unknown line kinds are an error: a newer program's file is not written over.
//
// The file is replaced whole through writeFileAtomically (temporary file,
// fsync, rename), so a crash leaves the previous or the new state.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/file_names.h"

struct SyncItem {
  std::string uid;
  std::int16_t area = 0;
  std::string href;  // absolute URL
  std::string etag;
  std::uint64_t fingerprint = 0;
  bool series = false;
  // Sent after the collection's sync token was taken: a server may leave
  // out of its changes what was both added and removed since the token,
  // so the next fetch asks for it by name.
  bool unconfirmed = false;
};

enum class ConflictKind { clash, both, deletedHere, deletedThere };

struct SyncConflict {
  ConflictKind kind = ConflictKind::clash;
  std::int16_t area = 0;
  std::string href;
  std::string etag;
  std::string uid;
};

struct SyncCollection {
  std::string href;
  std::string token;
};

// Where the server's text of a resource lies in LUMOSYNC.ICS.
struct ServerCopyRef {
  std::string etag;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct SkippedResource {
  std::int16_t area = 0;
  std::string etag;
  std::string why;  // UTF-8
};

struct SyncState {
  std::string server;
  std::string home;
  std::map<std::int16_t, SyncCollection> collections;
  std::map<std::string, SyncItem> items;  // by UID
  std::map<std::string, SyncConflict> conflicts;  // by href
  std::map<std::string, std::string> ignored;     // href -> ETag
  std::set<std::string> pending;                  // hrefs
  std::map<std::string, ServerCopyRef> copies;    // by href
  std::map<std::string, SkippedResource> skipped; // by href
  std::int32_t expandedOn = 0;                    // day number, 0 never
  // Read from a first-version file: the fingerprints are of the old form
  // (see syncFingerprintOfFirstVersion) until the sync converts them.
  bool firstVersionFingerprints = false;

  // The items of one resource (a series has several).
  std::vector<SyncItem*> itemsOf(const std::string& href);
};

const char* conflictKindName(ConflictKind kind);

std::string serializeSyncState(const SyncState& state);
// False with a message (UTF-8, with the line number) for a damaged file.
bool parseSyncState(const std::string& text, SyncState* state, std::string* why);

// A missing file is an empty state. False when the file cannot be read or
// is damaged.
// `text` (when given) gets the file's contents ("" for a missing file).
bool loadSyncState(const std::string& path, SyncState* state, std::string* why,
                   std::string* text = nullptr);
bool saveSyncState(const std::string& path, const SyncState& state, std::string* why);
// The same for a state already serialised.
bool writeSyncState(const std::string& path, const std::string& text, std::string* why);
