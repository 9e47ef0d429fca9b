// Checking a command's arguments against what it declared (command.h).
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

struct ParsedArguments {
  CliArgs args;
  bool help = false;  // --help was given: show the usage, run nothing
};

// Parses `arguments` (what follows the command name) for the command
// `name` declared by `options`; `jsonBefore` is a --json given before the
// command. On a refusal gives false with the one-line message in `*error`.
bool parseCommandArguments(const std::string& name, const std::string& usage,
                           const CommandOptions& options, bool jsonBefore,
                           const std::vector<std::string>& arguments, ParsedArguments* parsed,
                           std::string* error);
