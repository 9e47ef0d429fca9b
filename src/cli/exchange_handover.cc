// The commands of lumo-exchange as lumo knows them: each hands the whole
// command line over.
#include "cli/exchange_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command.h"
#include "cli/ical_commands.h"
#include "cli/sync_command.h"
#include "common/file_names.h"
#include "common/file_system.h"

#ifndef LUMO_EXCHANGE_FROM_BIN
// Must stay a string literal without a leading slash: it is appended to lumo's own folder and
// pasted between neighbouring literals below.
#define LUMO_EXCHANGE_FROM_BIN "../libexec/lumorask"
#endif

namespace {

// Where lumo-exchange is; empty when it is in neither place.
std::string exchangeProgramPath() {
  // The search starts from the running binary, so the working directory plays no part. The names
  // are appended as they are, so the folder has to end in its slash: /usr/bin/lumo gives
  // /usr/bin/lumo-exchange first, then /usr/bin/../libexec/lumorask/lumo-exchange.
  const std::string self = executablePathOfProcess();
  if (self.empty()) return {};
  const std::string directory = directoryOf(self);
  for (const std::string& candidate :
       {directory + "lumo-exchange", directory + LUMO_EXCHANGE_FROM_BIN "/lumo-exchange"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

int handOverToExchangeProgram() {
  const std::string program = exchangeProgramPath();
  if (program.empty()) {
    printError("lumo-exchange nicht gefunden (neben lumo und in " LUMO_EXCHANGE_FROM_BIN
               "): ohne es gibt es keinen iCalendar-Austausch und keinen Abgleich. "
               "Bitte LumoRask neu installieren.");
    return kExitUnusable;
  }
  // A successful execv discards this process's stdio buffers, so text still waiting in them would
  // be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  char** arguments = cliArguments();
  ::execv(program.c_str(), arguments);
  printError("lumo-exchange konnte nicht gestartet werden: " + program + ": " +
             std::strerror(errno));
  return kExitUnusable;
}

// The parsed arguments are ignored because the new program gets the raw command line.
// ical_commands.cc defines the same import and export functions, so one program can link only one
// of the two files.
int importIcsCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
int exportIcsCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
int syncCommand(CliContext&, const CliArgs&) { return handOverToExchangeProgram(); }
