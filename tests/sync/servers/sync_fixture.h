// What the sync tests against the real servers share: a demo store in a
// temporary directory, `lumo sync` run as a process of its own, a second
// client that changes the server with plain HTTP requests, and a look at
// both sides.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/appointment_record.h"
#include "support/json_reader.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"
#include "sync/curl_transport.h"
#include "sync/servers/dav_server.h"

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
