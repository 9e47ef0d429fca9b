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
//   line 1:     "LUMOSYNC 4" ("LUMOSYNC 3": without base, gone and nocopy
//               lines; "LUMOSYNC 2": also without copy and skipped lines;
//               "LUMOSYNC 1": also fingerprints made without an untimed
//               appointment's duration; all read, and written back as
//               version 4)
//   server      URL                      the server the state belongs to
//   home        URL                      its calendar home
//   base        GENERATION  BYTES        the generation of LUMOSYNC.IDX
//               (state_index_file.h) that holds the bulk of the items and
//               copies, and the bytes of LUMOSYNC.ICS the copies name;
//               without it every item and copy is in this file
//   collection  AREA  URL  TOKEN         TOKEN "" before the first fetch
//   item        UID  AREA  URL  ETAG  FINGERPRINT(16 hex)  FLAGS: "s" for a
//               dated copy of a series from the server, "u" for one sent
//               since the collection's sync token was taken ("", "s", "u");
//               an item of this file replaces the one LUMOSYNC.IDX holds
//   gone        UID                      an item LUMOSYNC.IDX holds is gone
//   conflict    KIND  AREA  URL  ETAG  UID  KIND = clash | both | deletedHere
//               | deletedThere
//   ignore      URL  ETAG                server version kept out ("meine behalten")
//   pending     URL                      being applied locally
//   copy        URL  ETAG  OFFSET  LENGTH  where LUMOSYNC.ICS keeps the
//               server's own text of that resource (server_copies.h)
//   nocopy      URL                      a copy LUMOSYNC.IDX names is gone
//   window      DAY                      the day the series were last expanded
//               for (their window starts there)
//   skipped     URL  AREA  ETAG  WHY     a resource that could not be taken
//               (too large, unreadable): asked for again at every run
// Unknown line kinds are an error: a newer program's file is not written over.
//
// The file is replaced whole through writeFileAtomically (temporary file,
// fsync, rename), so a crash leaves the previous or the new state. It holds
// what changed since LUMOSYNC.IDX was written, so a run writes in
// proportion to what it changed; once those lines grow many
// (`kFoldedAfter`), the state is folded into a new LUMOSYNC.IDX and this
// file starts empty again. Items sent but not yet confirmed by a fetch stay
// in this file, so that a run finds them without reading LUMOSYNC.IDX.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "sync/state_index_file.h"
#include "sync/state_tables.h"
#include "sync/sync_state_lines.h"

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

struct SkippedResource {
  std::int16_t area = 0;
  std::string etag;
  std::string why;  // UTF-8
};

struct SyncState {
  SyncState();
  ~SyncState();
  SyncState(const SyncState&) = delete;
  SyncState& operator=(const SyncState&) = delete;
  // Back to the empty state (no base file).
  void clear();

  std::string server;
  std::string home;
  std::map<std::int16_t, SyncCollection> collections;
  SyncItems items;                                // by UID
  std::map<std::string, SyncConflict> conflicts;  // by href
  std::map<std::string, std::string> ignored;     // href -> ETag
  std::set<std::string> pending;                  // hrefs
  SyncCopies copies;                              // by href
  std::map<std::string, SkippedResource> skipped; // by href
  std::int32_t expandedOn = 0;                    // day number, 0 never
  // Read from a first-version file: the fingerprints are of the old form
  // (see syncFingerprintOfFirstVersion) until the sync converts them.
  bool firstVersionFingerprints = false;
  // Read from a file of an earlier version: written back as this one at
  // once, folded when it is large.
  bool olderVersion = false;
  // The generation of LUMOSYNC.IDX the file builds on (0: none), and the
  // bytes of LUMOSYNC.ICS the copies named when it was read.
  std::uint64_t generation = 0;
  std::uint64_t copyBytesAtStart = 0;
  std::unique_ptr<StateIndexFile> base;

  // The items of one resource (a series has several).
  std::vector<SyncItem*> itemsOf(const std::string& href) { return items.itemsOf(href); }
};

// Lines of LUMOSYNC.DAT that make the state fold into a new LUMOSYNC.IDX.
constexpr std::size_t kFoldedAfter = 2048;

const char* conflictKindName(ConflictKind kind);

std::string serializeSyncState(const SyncState& state);
// False with a message (UTF-8, with the line number) for a damaged file.
// The base file a "base" line names is not opened (loadSyncState does).
bool parseSyncState(const std::string& text, SyncState* state, std::string* why);

// A missing file is an empty state. False when the file (or the
// LUMOSYNC.IDX it names) cannot be read or is damaged.
// `text` (when given) gets the file's contents ("" for a missing file).
bool loadSyncState(const std::string& path, SyncState* state, std::string* why,
                   std::string* text = nullptr);
bool saveSyncState(const std::string& path, const SyncState& state, std::string* why);
// The same for a state already serialised.
bool writeSyncState(const std::string& path, const std::string& text, std::string* why);
// Writes the whole state as a new generation of LUMOSYNC.IDX beside `path`
// and then LUMOSYNC.DAT (`path`) naming it; `text` gets the new contents of
// LUMOSYNC.DAT. Call it only right after the state was written to `path`,
// so that the new generation holds just what the files already said.
bool foldSyncState(const std::string& path, SyncState* state, std::string* text,
                   std::string* why);
// Where LUMOSYNC.IDX lies for the state file `path`.
std::string syncIndexPath(const std::string& path);
