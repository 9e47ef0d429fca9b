// The command registry of `lumo`.
//
// Each subsystem registers its commands from its own file
// (`calendar_commands.cc`, `store_commands.cc`, ...) with a static
// `CommandRegistration` that names the command, gives its usage line and
// declares what it takes. `main` parses the global options, finds the
// command, checks its arguments against the declaration and runs it. Exit
// codes: 0 success, 1 bad usage or input, 2 the store refused (a clash, a
// declined file step), 3 the data files are unusable, 4 the store is busy
// (another program holds it).
//
// Declaring a command's arguments:
//
//   const CommandRegistration kList(
//       "list", "list [--day|--week|--month|--all] [--date D] [--area X] [--json]",
//       &listCommand,
//       CommandOptions()
//           .summary("Die Zeilen des Listenfensters")
//           .values({"date", "department", "area"})      // --date D, --date=D
//           .flags({"day", "week", "month", "all", "json"})
//           .exclusive({"day", "week", "month", "all"})  // at most one of them
//           .exclusive({"department", "area"})
//           .positional(0, 0));                          // no further arguments
//
// Before the command runs, main refuses with exit code 1 and one line on
// stderr naming the culprit: an option the command does not declare, an
// option given twice, two options of one `exclusive` group, a value option
// without its value, a value given to a flag, and positional arguments
// outside the declared count ("--" ends the options; what follows is
// positional even when it starts with "-"). `--help` is taken by every
// command and prints its usage on stdout; `--json` given before the command
// counts as the command's own flag.
//
// A command whose sub-commands take different arguments (`areas add NAME
// --symbol N` beside `areas delete ID --appointments ...`) declares each with
// `verb`: the first positional argument picks the declaration (the first verb
// when none is given), and the verb's positional count does not include the
// verb itself. The body still finds the verb in `positional[0]`.
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Calendar;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitRefused = 2;
constexpr int kExitUnusable = 3;
constexpr int kExitBusy = 4;

// The arguments after the command name, as the parser accepted them. Texts
// are UTF-8 as given on the command line.
struct CliArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> flags;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  bool flag(const std::string& name) const { return flags.count(name) != 0; }
  std::string option(const std::string& name, const std::string& fallback = "") const;
};

// What a command takes; see the top of this file.
class CommandOptions {
 public:
  static constexpr int kAnyCount = -1;

  CommandOptions& summary(const char* text);
  CommandOptions& values(std::initializer_list<const char*> names);
  CommandOptions& flags(std::initializer_list<const char*> names);
  CommandOptions& exclusive(std::initializer_list<const char*> names);
  // The number of positional arguments: from `least` to `most` (kAnyCount:
  // no upper bound).
  CommandOptions& positional(int least, int most = kAnyCount);
  CommandOptions& verb(const char* name, const CommandOptions& options);

  std::string summaryText;
  std::set<std::string> valueNames;
  std::set<std::string> flagNames;
  std::vector<std::vector<std::string>> exclusiveGroups;
  int leastPositional = 0;
  int mostPositional = kAnyCount;
  std::vector<std::pair<std::string, CommandOptions>> verbs;
};

struct CliContext {
  std::string dataDir;  // ends in "/"; the program directory of this run
  bool json = false;
  // `lumo demo` is filling the folder: its marker stays (see kDemoMarkerName).
  bool fillingDemo = false;
};

using CommandFunction = int (*)(CliContext& context, const CliArgs& args);

struct CommandRegistration {
  CommandRegistration(const char* name, const char* usage, CommandFunction function,
                      const CommandOptions& options);
};

// The arguments main was started with (null-terminated), for handing a
// command over to lumo-exchange unchanged. Lives in main.cc.
char** cliArguments();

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
