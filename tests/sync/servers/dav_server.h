// The real CalDAV servers of the sync tests: Radicale and Xandikos, each
// started once per test binary on 127.0.0.1 with a free port and a
// temporary storage folder, as a process of its own, and stopped when the
// binary ends. Each test takes a fresh account (`freshHome`), so tests do
// not see each other's calendars.
#pragma once

#include <string>

enum class ServerKind { radicale, xandikos };

const char* serverName(ServerKind kind);

struct ServerAccount {
  std::string url;   // what `lumo sync --url` gets
  std::string user;  // for --user and the test's own requests
};

// Starts the server at first use; a failed start fails the test that asked.
bool serverRunning(ServerKind kind, std::string* why);
// A new, empty calendar home on the server.
ServerAccount freshHome(ServerKind kind);
// Stops and starts nothing: the server's process id, for tests that stop
// it on purpose; 0 when not running.
int serverPid(ServerKind kind);
