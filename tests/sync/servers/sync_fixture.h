// What the sync tests against the real servers share: a demo store in a
// temporary directory, `lumo sync` run as a process of its own, a second
// client that changes the server with plain HTTP requests, and a look at
// both sides.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/appointment_record.h"
#include "support/json_reader.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"
#include "sync/curl_transport.h"
#include "sync/scripted_transport.h"
#include "sync/servers/dav_server.h"
#include "sync/sync_engine.h"

constexpr const char* kTestPassword = "geheim-123";

// One appointment of the store, with its UID.
struct LocalEntry {
  std::int32_t recordNumber = 0;
  std::string uid;
  AppointmentRecord record;
};

// One resource on the server.
struct RemoteEntry {
  std::string href;
  std::string etag;
  std::string uid;
  std::string summary;  // UTF-8
  std::string ics;
};

struct SyncResult {
  LumoRun run;
  JsonValue json;
};

class SyncFixture : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override;
  // An empty directory with the demo and a new account on the server.
  void startOver();
  // Instead: the demo's master data with one appointment in each of the
  // areas 1 to 4, synchronised once with a new account.
  void startSmall();
  // Changes on both sides after a complete sync: a local edit in area 3, a
  // local delete in area 4, a local add in area 2; a foreign event in area
  // 1, a weekly series of four in area 6, a remote delete in area 2.
  void changeBothSides(std::int32_t day);
  // The sync in this process (lumo is not involved) through a scripted
  // transport over libcurl that `spoil` may set up to fail; its writes stop
  // after `stopWritesAfter` of them (-1: never), `*writes` tells how many
  // there were.
  SyncReport syncInProcess(const std::function<void(ScriptedTransport&)>& spoil,
                           int stopWritesAfter = -1, int* writes = nullptr);
  // Set: every request of syncInProcess goes through it, with the way on to
  // the real server, so a test can play a server that misbehaves.
  std::function<HttpResponse(const HttpRequest&,
                             const std::function<HttpResponse(const HttpRequest&)>&)>
      serverFilter_;
  // The fold threshold of syncInProcess's state (SyncConfig::foldStateAfter).
  std::size_t foldStateAfter_ = kFoldedAfter;
  // One more sync makes both sides equal, and the one after it has
  // nothing to do.
  void expectSettled();

  // `lumo sync --url .. --user .. --json EXTRA`.
  SyncResult sync(const std::string& extra = "");
  LumoRun lumo(const std::string& arguments) { return runLumo(dir_.path(), arguments); }

  // Everything in the store, by UID (appointments without one under "#n").
  std::map<std::string, LocalEntry> local();
  // Everything in the collection of `area`, by UID.
  std::map<std::string, RemoteEntry> remote(std::int16_t area);
  std::string collection(std::int16_t area) const;

  // The second client.
  HttpResponse put(const std::string& href, const std::string& ics, const std::string& ifMatch = "");
  HttpResponse remove(const std::string& href, const std::string& ifMatch = "");

  // A VEVENT of another program: floating local time, no LumoRask properties.
  static std::string foreignEvent(const std::string& uid, std::int32_t day, int startMinutes,
                                  int durationMinutes, const std::string& summary,
                                  const std::string& extra = "");

  // Both sides hold the same appointments: per area, the UIDs of the store
  // and of the collection agree, each with the same text, and no text and
  // time appears twice.
  void expectSameOnBothSides();

  TempDir dir_;
  ServerAccount account_;
  std::unique_ptr<CurlTransport> http_;
};
