// The commands of lumo-exchange as lumo knows them: each hands the whole
// command line over.
#include "cli/exchange_handover.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cli/command.h"
#include "cli/ical_commands.h"
#include "cli/sync_command.h"

#ifndef LUMO_EXCHANGE_FROM_BIN
#define LUMO_EXCHANGE_FROM_BIN "../libexec/lumorask"
#endif

namespace {

std::string ownDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string self(path, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace

std::string exchangeProgramPath() {
  const std::string directory = ownDirectory();
  if (directory.empty()) return {};
  for (const std::string& candidate :
       {directory + "lumo-exchange", directory + LUMO_EXCHANGE_FROM_BIN "/lumo-exchange"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

int handOverToExchangeProgram() {
  const std::string program = exchangeProgramPath();
  if (program.empty()) {
    printError("lumo-exchange nicht gefunden (neben lumo und in " LUMO_EXCHANGE_FROM_BIN
               "): ohne es gibt es keinen iCalendar-Austausch und keinen Abgleich. "
               "Bitte LumoRask neu installieren.");
    return kExitUnusable;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  char** arguments = cliArguments();
  ::execv(program.c_str(), arguments);
  printError("lumo-exchange konnte nicht gestartet werden: " + program + ": " +
             std::strerror(errno));
  return kExitUnusable;
}

int importIcsCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
int exportIcsCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
int syncCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
