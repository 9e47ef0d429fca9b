// lumo: the command-line companion of the desktop program, on the same data
// files through the same core.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli/argument_parser.h"
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/file_names.h"
#include "common/file_system.h"

#ifndef LUMO_VERSION
#define LUMO_VERSION "unbekannt"
#endif

namespace {

// What a registration leaves for main: the usage text, which also decides the extra help shown,
// the function to run, and the options its arguments are parsed against.
struct Command {
  std::string usage;
  CommandFunction function;
  CommandOptions options;
};

// The map is built at the first call, because registrations run while global objects are
// constructed, possibly before those of this file. Being sorted, it also gives the help its
// alphabetical order.
std::map<std::string, Command>& registry() {
  static std::map<std::string, Command> commands;
  return commands;
}

constexpr const char kProgramUsage[] =
    "Aufruf: lumo [--dir VERZEICHNIS] [--json] BEFEHL [ARGUMENTE]\n"
    "       lumo --help | --version | help [BEFEHL]\n";

// Goes to stdout when help was asked for and to stderr when the command is missing, so a script's
// output stays free of it.
void printUsage(std::FILE* to) {
  std::fprintf(to, "%s\nBefehle:\n", kProgramUsage);
  for (const auto& [name, command] : registry()) {
    std::fprintf(to, "  %-12s %s\n", name.c_str(), command.options.summaryText.c_str());
  }
  std::fprintf(to,
               "\nOptionen:\n"
               "  --dir VERZEICHNIS  die Dateien dieses Verzeichnisses statt des "
               "Programmverzeichnisses\n"
               "  --json             Felder im JSON-Format statt der Anzeigezeilen\n"
               "  --help             diese Hilfe; nach einem Befehl die des Befehls\n"
               "  --version          die Version\n"
               "\nR\xC3\xBC" "ckgabewerte: 0 erfolgreich, 1 falscher Aufruf oder falsche Eingabe, "
               "2 abgelehnt,\n3 Dateien unbrauchbar, 4 Dateien von einem anderen Programm belegt.\n"
               "\"lumo help BEFEHL\" zeigt den Aufruf eines Befehls.\n");
}

// What the man page says of dates and rules, for the commands that take them.
constexpr const char kDateForms[] =
    "Daten: in den Formen des Programms (24.12.2024, 24.12.24, \"24. Dezember 2024\")\n"
    "oder als ISO-Datum (2024-12-24).\n";
constexpr const char kRuleSyntax[] =
    "Regeln (--rule): Schl\xC3\xBC" "ssel=Wert, durch Kommas getrennt, mit den Schl\xC3\xBC" "sseln\n"
    "kind, p1, p2, p3, mode und count; etwa kind=8,p1=1,p2=0 (jede Woche am Montag).\n"
    "  kind=0   keine Wiedervorlage\n"
    "  kind=1   jeden p1-ten Tag\n"
    "  kind=2   jeden p1-ten Werktag\n"
    "  kind=3   jeden p1-ten Monat am Tag p2 (negativ: vom Monatsende an)\n"
    "  kind=4   jeden p1-ten Monat am p2-ten Werktag (negativ: vom Monatsende an)\n"
    "  kind=5   jeden p1-ten Monat in der Woche p2 am Wochentag p3\n"
    "  kind=6   jeden p1-ten Monat am p2-ten Wochentag p3\n"
    "  kind=7   jedes p3-te Jahr am Tag p1 des Monats p2\n"
    "  kind=8   jede p1-te Woche am Wochentag p2\n"
    "  kind=9   den n\xC3\xA4" "chsten Monat, dessen Tag p1 auf den Wochentag p2 f\xC3\xA4llt\n"
    "  kind=10  offset=N Tage nach dem Feiertag holiday=NAME, jedes Jahr\n"
    "Wochentage: 0 = Montag bis 6 = Sonntag.\n"
    "mode: was an einem freien Tag geschieht: 0 genau dort, -1 Werktag davor,\n"
    "  1 Werktag danach, 2 auslassen.\n"
    "count: wie viele Termine noch geplant werden, -1 unbegrenzt.\n";

bool mentions(const std::string& usage, const std::regex& pattern) {
  return std::regex_search(usage, pattern);
}

// The usage text itself decides whether the date and rule explanations follow, so a new command
// gets them by using the same placeholder words.
void printCommandHelp(const Command& command) {
  std::printf("Aufruf: lumo [--dir VERZEICHNIS] %s\n", command.usage.c_str());
  if (!command.options.summaryText.empty())
    std::printf("\n%s\n", command.options.summaryText.c_str());
  // "edit ... [Optionen wie add]" takes add's dates and rules too.
  static const std::regex date("(^|[ \\[])(D|DATUM[0-9]?|VON|BIS)(\\]| |$)|wie add");
  // The date pattern before it takes a placeholder as a word of its own: `[--date D]` matches,
  // `DATEI|-` does not.
  static const std::regex rule("REGEL|wie add");
  const bool dates = mentions(command.usage, date);
  const bool rules = mentions(command.usage, rule);
  if (dates || rules) std::printf("\n");
  if (dates) std::printf("%s", kDateForms);
  if (rules) std::printf("%s", kRuleSyntax);
}

int unknownCommand(const std::string& name) {
  printError("Unbekannter Befehl: " + name + " (\"lumo --help\" zeigt die Befehle)");
  return kExitUsage;
}

// Null until main's first statement sets it; code running during static initialization must not
// rely on it.
char** programArguments = nullptr;

}  // namespace

// The whole argv, including the program name and the options main has consumed itself, so that a
// command can be started again with the same line.
char** cliArguments() { return programArguments; }

// This and the following setters return the object itself, so a registration can describe its
// command in one chained expression.
CommandOptions& CommandOptions::summary(const char* text) {
  summaryText = text;
  return *this;
}

CommandOptions& CommandOptions::values(std::initializer_list<const char*> names) {
  valueNames.insert(names.begin(), names.end());
  return *this;
}

CommandOptions& CommandOptions::flags(std::initializer_list<const char*> names) {
  flagNames.insert(names.begin(), names.end());
  return *this;
}

// Each call adds a separate group, whereas repeated calls of `values` or `flags` extend one set of
// names.
CommandOptions& CommandOptions::exclusive(std::initializer_list<const char*> names) {
  exclusiveGroups.emplace_back(names.begin(), names.end());
  return *this;
}

CommandOptions& CommandOptions::positional(int least, int most) {
  leastPositional = least;
  mostPositional = most;
  return *this;
}

CommandOptions& CommandOptions::verb(const char* name, const CommandOptions& options) {
  verbs.emplace_back(name, options);
  return *this;
}

// The fallback stands in for an option that was not given; one given with an empty value returns
// the empty string.
std::string CliArgs::option(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

// Called for namespace-scope constants, hence before main. A second registration under the same
// name replaces the first.
CommandRegistration::CommandRegistration(const char* name, const char* usage,
                                         CommandFunction function,
                                         const CommandOptions& options) {
  registry()[name] = Command{usage, function, options};
}

// Written by length rather than as a C string, so a zero byte in the text does not cut the line.
void printAnsiLine(const std::string& ansiText) {
  std::string line = ansiToUtf8(ansiText);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void printError(const std::string& utf8Text) {
  std::fprintf(stderr, "%s\n", utf8Text.c_str());
}

std::string argToAnsi(const std::string& utf8Text) { return utf8ToAnsi(utf8Text); }

std::string jsonString(const std::string& utf8Text) {
  std::string out = "\"";
  for (unsigned char c : utf8Text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Works in two stages: options before the command name are read here, what follows the name goes
// to the parser with the command's own options. The function's return value becomes the exit code.
int main(int argc, char** argv) {
  programArguments = argv;
  // Static because stdout goes on using the buffer until the exit flush, after main has returned.
  // setvbuf has to come before the first output.
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  CliPrompts cliPrompts;
  ScopedPrompts scopedPrompts(cliPrompts);

  CliContext context;
  std::string dir;
  bool dirGiven = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    // `--dir=/tmp/a` yields `/tmp/a` from position 6 on; a bare `--dir` takes the next argument,
    // whatever it looks like, and as the last word leaves `dir` empty for the check below.
    if (arg == "--dir" || arg.compare(0, 6, "--dir=") == 0) {
      if (dirGiven) {
        printError("Option doppelt angegeben: --dir");
        return kExitUsage;
      }
      dirGiven = true;
      if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
      else if (arg != "--dir") dir = arg.substr(6);
      // An empty or missing value must not fall back to the default data
      // directory: a script with an unset variable would work on the real store.
      if (dir.empty()) {
        printError("Option ohne Wert: --dir");
        return kExitUsage;
      }
    } else if (arg == "--json") {
      if (context.json) {
        printError("Option doppelt angegeben: --json");
        return kExitUsage;
      }
      context.json = true;
    } else if (arg == "--help") {
      printUsage(stdout);
      std::fflush(stdout);
      return kExitOk;
    } else if (arg == "--version") {
      std::printf("lumo %s\n", LUMO_VERSION);
      std::fflush(stdout);
      return kExitOk;
    } else if (arg.size() > 1 && arg[0] == '-') {
      printError("Unbekannte Option: " + arg);
      return kExitUsage;
    } else {
      // A lone "-" also ends the options and is then looked up as a command name.
      break;
    }
  }
  if (i >= argc) {
    printUsage(stderr);
    return kExitUsage;
  }
  const std::string name = argv[i];
  if (name == "help") {
    // With `lumo help list extra`, i is 1 and argc 4, so argv[3] is refused as one too many.
    if (i + 2 < argc) {
      printError(std::string("\xC3\x9C" "berz\xC3\xA4hliges Argument: ") + argv[i + 2]);
      return kExitUsage;
    }
    if (i + 1 >= argc) {
      printUsage(stdout);
    } else {
      auto it = registry().find(argv[i + 1]);
      if (it == registry().end()) return unknownCommand(argv[i + 1]);
      printCommandHelp(it->second);
    }
    std::fflush(stdout);
    return kExitOk;
  }
  auto it = registry().find(name);
  if (it == registry().end()) return unknownCommand(name);
  const Command& command = it->second;

  ParsedArguments parsed;
  std::string error;
  const std::vector<std::string> arguments(argv + i + 1, argv + argc);
  if (!parseCommandArguments(name, command.usage, command.options, context.json, arguments,
                             &parsed, &error)) {
    printError(error);
    return kExitUsage;
  }
  if (parsed.help) {
    printCommandHelp(command);
    std::fflush(stdout);
    return kExitOk;
  }
  // --json counts on either side of the command name; the parser is told whether it was already
  // given in front.
  if (parsed.args.flag("json")) context.json = true;

  // Checked this late so that help still works with a directory that does not exist.
  if (dirGiven) {
    if (!fileSystem().isDirectory(dir)) {
      printError("Verzeichnis nicht gefunden: " + dir);
      return kExitUsage;
    }
    // `dir` cannot be empty here, as the option loop refuses that, so back() is valid. `/data`
    // becomes `/data/`.
    if (dir.back() != '/') dir += '/';
    setProgramDirectory(dir);
  }
  // Has to follow setProgramDirectory, or the command would work on the default directory.
  context.dataDir = programDirectory();
  int rc = command.function(context, parsed.args);
  std::fflush(stdout);
  return rc;
}
