// `lumo import --form ics` and `lumo export --form ics`: iCalendar files
// in and out, through the same store entry as every other change.
#pragma once

#include "cli/command.h"

// FILE or "-" (standard input). Exit 0 when every appointment was stored
// or updated, 2 when some were refused, 1 when the file is unreadable or
// an option is wrong, 3 when the data files are unusable, 4 when another
// program holds the store.
int importIcsCommand(CliContext& context, const CliArgs& args);
// FILE or "-" (standard output). The store is opened for writing: UIDs
// made at first use are written to LUMO.UID.
int exportIcsCommand(CliContext& context, const CliArgs& args);
