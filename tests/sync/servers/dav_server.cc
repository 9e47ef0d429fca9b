/*
 * Runs real CalDAV servers as child processes for the sync tests and hands out a separate calendar
 * home per call. serverRunning starts a server on first use and remembers the outcome; freshHome
 * then builds URLs from the port chosen at that start, so it must come after a successful
 * serverRunning. Both work on one shared Server object per kind, which holds the process id, the
 * port and the temporary folder. A global test environment stops the processes at the end.
 */
#include "sync/servers/dav_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "sync/curl_transport.h"

namespace {

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back. The
// socket is closed again so that the server can bind the port itself. Returns 0 when either call
// fails.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

struct Server {
  explicit Server(ServerKind k) : kind(k) {}
  ServerKind kind;
  std::unique_ptr<TempDir> dir;
  pid_t pid = 0;
  int port = 0;
  bool tried = false;
  std::string problem;
  int accounts = 0;

  std::string root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  // Writes the configuration or arguments, forks, then polls until the server answers. On failure
  // `problem` holds the server's log and no process is left behind.
  bool start() {
    dir = std::make_unique<TempDir>();
    port = freePort();
    std::vector<std::string> args;
    if (kind == ServerKind::radicale) {
      const std::string config = dir->path() + "radicale.conf";
      std::ofstream out(config);
      out << "[server]\nhosts = 127.0.0.1:" << port << "\n"
          << "[auth]\ntype = none\n[rights]\ntype = owner_only\n"
          << "[storage]\nfilesystem_folder = " << dir->path() << "collections\n"
          << "[web]\ntype = none\n[logging]\nlevel = warning\n";
      // Closed before the fork so that the whole configuration is on disk when the server reads
      // it.
      out.close();
      args = {"radicale", "--config", config};
    } else {
      args = {"xandikos", "--defaults", "-d", dir->path() + "data", "-l", "127.0.0.1", "-p",
              std::to_string(port)};
    }
    const std::string log = dir->path() + "server.log";
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      // Both output streams go to the log, which the parent quotes if the start fails.
      FILE* f = std::freopen(log.c_str(), "w", stdout);
      (void)f;
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      // execvp wants a null-terminated array of writable pointers; they point into `args`, which
      // stays alive until the exec.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    // Ready once it answers an OPTIONS request.
    CurlOptions options;
    // The loop below does the repeating, so the transport must not add retries of its own.
    options.retries = 0;
    options.connectTimeoutSeconds = 1;
    options.totalTimeoutSeconds = 2;
    CurlTransport http(options);
    // Up to 200 tries with 50 ms between them: about 10 seconds of pauses, plus the time the
    // requests take.
    for (int i = 0; i < 200; ++i) {
      HttpRequest request;
      request.method = "OPTIONS";
      request.url = root();
      if (http.perform(request).ok()) return true;
      int status = 0;
      // The child has already exited and is now reaped. Clearing `pid` ends the wait early and
      // keeps stop() from signalling a process id that may be reused.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    problem = std::string(serverName(kind)) + " did not start: " + text;
    stop();
    return false;
  }

  // Asks with SIGTERM and waits up to about 2 seconds (100 times 20 ms), then uses SIGKILL. Each
  // path reaps the child and sets `pid` to 0, so a second call does nothing.
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
  }
};

// Function-local statics: each server lives until the program exits, so its folder outlasts the
// tests.
Server& server(ServerKind kind) {
  static Server radicale{ServerKind::radicale};
  static Server xandikos{ServerKind::xandikos};
  return kind == ServerKind::radicale ? radicale : xandikos;
}

// Stops both servers when the binary's tests are done.
class Servers : public ::testing::Environment {
 public:
  // Runs before the statics are destroyed, so the processes are stopped before their folders are
  // removed. A server that was not started has `pid` 0 and is skipped.
  void TearDown() override {
    server(ServerKind::radicale).stop();
    server(ServerKind::xandikos).stop();
  }
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object.
const ::testing::Environment* const kServers = ::testing::AddGlobalTestEnvironment(new Servers);

}  // namespace

const char* serverName(ServerKind kind) {
  return kind == ServerKind::radicale ? "Radicale" : "Xandikos";
}

bool serverRunning(ServerKind kind, std::string* why) {
  Server& s = server(kind);
  if (!s.tried) {
    // Set before the attempt, so a failed start is not repeated: later callers get the same
    // `problem` at once.
    s.tried = true;
    s.start();
  }
  if (s.pid > 0) return true;
  *why = s.problem;
  return false;
}

ServerAccount freshHome(ServerKind kind) {
  Server& s = server(kind);
  ServerAccount account;
  // The counter belongs to the server and only goes up, giving t1, t2 and so on within one test
  // binary.
  const std::string name = "t" + std::to_string(++s.accounts);
  if (kind == ServerKind::radicale) {
    // Any user may log in; each has a home of its own at /USER/.
    account.user = name;
    account.url = s.root() + name + "/";
    return account;
  }
  // Xandikos has one user; each test gets a folder of its home.
  account.url = s.root() + "user/calendars/" + name + "/";
  // The folder is made by a request here, whereas the Radicale branch returns without contacting
  // the server.
  CurlTransport http(CurlOptions{});
  HttpRequest request;
  request.method = "MKCOL";
  request.url = account.url;
  http.perform(request);
  return account;
}

int serverPid(ServerKind kind) { return server(kind).pid; }
