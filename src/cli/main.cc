// lumo: the command-line companion of the desktop program, on the same data
// files through the same core.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "common/codepage.h"
#include "common/file_names.h"

namespace {

struct Command {
  std::string usage;
  CommandFunction function;
};

std::map<std::string, Command>& registry() {
  static std::map<std::string, Command> commands;
  return commands;
}

void printUsage() {
  std::fprintf(stderr, "Aufruf: lumo [--dir VERZEICHNIS] BEFEHL [ARGUMENTE]\n\nBefehle:\n");
  for (const auto& [name, command] : registry())
    std::fprintf(stderr, "  %s\n", command.usage.c_str());
}

}  // namespace

const std::set<std::string> kCliFlags = {"json", "case", "day", "week", "month", "all", "help"};

namespace {

// Every option with a value that some command reads. A misspelt option
// ("--dat") would otherwise be ignored and the command run with its default,
// storing an appointment on today's date and reporting success.
const std::set<std::string> kCliOptions = {
    "appointments", "area", "area-appointments", "area-to", "count", "date", "department",
    "duration", "form", "name", "round", "rule", "symbol", "text", "time", "to", "until",
    "at", "within"};

int unknownOption(const std::string& arg, const Command& command) {
  printError("Unbekannte Option: " + arg);
  std::fprintf(stderr, "Aufruf: lumo %s\n", command.usage.c_str());
  return kExitUsage;
}

}  // namespace

std::string CliArgs::option(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

CommandRegistration::CommandRegistration(const char* name, const char* usage,
                                         CommandFunction function) {
  registry()[name] = Command{usage, function};
}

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

int main(int argc, char** argv) {
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  CliPrompts cliPrompts;
  ScopedPrompts scopedPrompts(cliPrompts);

  CliContext context;
  std::string dir;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir") {
      // An empty or missing value must not fall back to the default data
      // directory: a script with an unset variable would work on the real store.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        printError("Option ohne Wert: --dir");
        return kExitUsage;
      }
      dir = argv[++i];
    } else if (arg == "--json") {
      context.json = true;
    } else {
      break;
    }
  }
  if (i >= argc) {
    printUsage();
    return kExitUsage;
  }
  auto it = registry().find(argv[i]);
  if (it == registry().end()) {
    printError(std::string("Unbekannter Befehl: ") + argv[i]);
    printUsage();
    return kExitUsage;
  }

  CliArgs args;
  for (++i; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2);
      std::string value;
      std::size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        if (!kCliOptions.count(name)) return unknownOption(arg, it->second);
        args.options[name] = value;
      } else if (kCliFlags.count(name)) {
        args.flags.insert(name);
      } else if (!kCliOptions.count(name)) {
        return unknownOption(arg, it->second);
      } else if (i + 1 < argc) {
        args.options[name] = argv[++i];
      } else {
        printError("Option ohne Wert: " + arg);
        return kExitUsage;
      }
    } else {
      args.positional.push_back(arg);
    }
  }
  if (args.flag("json")) context.json = true;
  if (args.flag("help")) {
    std::fprintf(stderr, "Aufruf: lumo %s\n", it->second.usage.c_str());
    return kExitOk;
  }

  if (!dir.empty()) {
    if (dir.back() != '/') dir += '/';
    setProgramDirectory(dir);
  }
  context.dataDir = programDirectory();
  int rc = it->second.function(context, args);
  std::fflush(stdout);
  return rc;
}
