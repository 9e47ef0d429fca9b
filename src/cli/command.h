// The command registry of `lumo`.
//
// Each subsystem registers its commands from its own file
// (`calendar_commands.cc`, `store_commands.cc`, ...) with a static
// `CommandRegistration`. `main` parses the global options, finds the command
// and runs it. Exit codes: 0 success, 1 bad usage or input, 2 the store
// refused (a clash, a declined file step), 3 the data files are unusable,
// 4 the store is busy (another program holds it).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class Calendar;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitRefused = 2;
constexpr int kExitUnusable = 3;
constexpr int kExitBusy = 4;

// The arguments after the command name. Options are "--name value", except
// the flags listed in `kCliFlags`, which take no value. Texts are UTF-8 as
// given on the command line.
struct CliArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> flags;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  bool flag(const std::string& name) const { return flags.count(name) != 0; }
  std::string option(const std::string& name, const std::string& fallback = "") const;
};

// Options that take no value.
extern const std::set<std::string> kCliFlags;

struct CliContext {
  std::string dataDir;  // ends in "/"; the program directory of this run
  bool json = false;
};

using CommandFunction = int (*)(CliContext& context, const CliArgs& args);

struct CommandRegistration {
  CommandRegistration(const char* name, const char* usage, CommandFunction function);
};

// Loads the calendar definition of the data directory once per run; on
// failure prints the loader's message on stderr and returns null (the
// command then exits with kExitUnusable). Lives in calendar_commands.cc.
Calendar* cliCalendar(CliContext& context);

// Output helpers: the core's Windows-1252 texts are printed as UTF-8.
void printAnsiLine(const std::string& ansiText);
void printError(const std::string& utf8Text);
std::string argToAnsi(const std::string& utf8Text);
// A JSON string literal (with quotes) of a UTF-8 text.
std::string jsonString(const std::string& utf8Text);
