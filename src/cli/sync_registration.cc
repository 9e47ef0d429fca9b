/*
 * Makes `sync` known to the command line through a static object, constructed during program
 * start-up, that ties the usage text, options and handler together.
 */
#include "cli/sync_command.h"

const char kSyncUsage[] =
    "sync [--url URL] [--user NAME] [--password-file DATEI] [--dry-run] "
    "[--keep-mine UID,...] [--take-server UID,...] [--json]";

namespace {

const CommandRegistration kSync(
    "sync", kSyncUsage, &syncCommand,
    CommandOptions()
        .summary("Termine mit einem CalDAV-Server abgleichen")
        .values({"url", "user", "password-file", "keep-mine", "take-server"})
        .flags({"dry-run", "json"})
        .positional(0, 0));

}  // namespace
