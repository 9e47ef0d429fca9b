// Two-way sync of the store with a CalDAV server: one calendar collection
// per area.
//
// A run goes in three steps; what it did is in the state file
// (sync_state.h), so that a run cut off at any point (a crash, kill -9, a
// server gone away) is finished by the next one without losing or doubling
// anything:
//  1. Collections: every area gets its collection (MKCALENDAR when missing;
//     an existing calendar at the address counts as made).
//  2. Fetch: one PROPFIND of the calendar home gives every collection's
//     sync token; a collection whose token is unchanged is not asked. Of
//     the others, what changed since the token (or, without one, by
//     comparing ETags) is fetched by multiget and applied through the
//     store's one entry with the occupancy check. Only members of the
//     collection are fetched, stored or deleted; other hrefs are reported.
//     A resource that is too large or cannot be read is skipped, named at
//     every run until it can be read, and stops nothing else. The server's
//     text of each resource is kept in LUMOSYNC.ICS (server_copies.h), and
//     what the store made of it is what the next run compares with, so
//     nothing is sent back that was not changed here. Before the applying
//     starts the resources are noted as pending; an appointment that
//     reached the store but not the UID file is found again by its
//     contents.
//  3. Send: every appointment whose contents differ from what it was at
//     the last sync is PUT (only the records whose bytes changed since the
//     last run are decoded, sync_record_table.h) (If-None-Match: * when new, several at once;
//     If-Match when changed), every synchronised one that is gone is
//     DELETEd (If-Match). A change to an event from the server goes out as
//     the server's text with only what changed replaced (event_patch.h); a
//     dated copy of a server series as an override of its occurrence, its
//     deletion as an EXDATE (one day of a multi-day occurrence as an
//     override or EXDATE of that day of its own). UIDs are written before the first PUT, so a PUT
//     repeated after a cut finds its own resource (412) and adopts it when
//     it says the same.
// The state is written before local changes are applied, every 200 sends
// and at the end, and not at all when nothing changed.
// A resource that the server and the store both changed keeps the local
// version and becomes a conflict; a server event that clashes with an
// appointment of its area is not stored and becomes a conflict. Conflicts
// stay in the state file and are shown on every run until the user picks
// "meine behalten" or "Server übernehmen" (`Resolution`).
//
// The engine changes the store only from the thread that calls `run`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/appointment_record.h"
#include "sync/sync_fingerprint.h"
#include "sync/sync_state.h"

class AppointmentStore;
class CalDavClient;
class EventCodec;
class HttpTransport;
struct MasterData;

enum class Resolution { keepMine, takeServer };

struct SyncConfig {
  std::string serverUrl;  // https, or http to a loopback address
  // Collections chosen by the user (absolute URLs); other areas get
  // "<home>lumorask-bereich-<id>/".
  std::map<std::int16_t, std::string> collectionOf;
  bool dryRun = false;
  // By UID or by href of the conflict.
  std::map<std::string, Resolution> resolutions;
  // Changed lines of LUMOSYNC.DAT after which the state is folded into a
  // new LUMOSYNC.IDX (sync_state.h); smaller in tests.
  std::size_t foldStateAfter = kFoldedAfter;
};

enum class SyncAction { added, changed, removed };
// "neu", "geändert", "gelöscht" (UTF-8), as the reports show them.
const char* syncActionText(SyncAction action);

struct SyncLine {
  SyncAction action = SyncAction::added;
  std::string uid;
  AppointmentRecord record;
};

struct ConflictReport {
  ConflictKind kind = ConflictKind::clash;
  std::string uid;
  std::string href;
  std::int16_t area = 0;
  bool hasLocal = false;
  AppointmentRecord local;
  bool hasServer = false;
  AppointmentRecord server;
};

struct SyncReport {
  std::vector<std::string> created;  // collection URLs
  std::vector<SyncLine> sent;
  int fetched = 0;
  std::vector<SyncLine> applied;
  std::vector<ConflictReport> conflicts;
  std::vector<std::string> refusals;  // UTF-8
  std::vector<std::string> errors;    // UTF-8
  bool completed = false;             // every step ran (conflicts may remain)
};


class SyncEngine {
 public:
  SyncEngine(AppointmentStore& store, const MasterData& data, EventCodec& codec,
             HttpTransport& transport);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  // One run. False when it could not finish (report.errors says why);
  // whatever was done is in the state file and the next run goes on.
  bool run(const SyncConfig& config, SyncReport* report);

  std::string statePath() const;

 private:
  class Run;
  AppointmentStore& store_;
  const MasterData& data_;
  EventCodec& codec_;
  HttpTransport& transport_;
};
