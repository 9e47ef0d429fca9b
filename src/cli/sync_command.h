// `lumo sync`: its command line, declared in sync_registration.cc, and its
// run, in sync_command.cc (built into lumo-exchange only; lumo hands the
// command over, see exchange_handover.h).
#pragma once

#include "cli/command.h"

extern const char kSyncUsage[];

int syncCommand(CliContext& context, const CliArgs& args);
