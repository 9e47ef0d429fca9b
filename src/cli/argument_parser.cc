/*
 * Checks a command line in two passes. The first sorts the words into positionals, flags and
 * option values, using the names of all verbs together; the second picks the declaration that
 * applies and tests options, exclusive groups and argument count against it. The first fault found
 * ends the parse with a message in `error`, and `parsed` may then be partly filled.
 */
#include "cli/argument_parser.h"

#include <algorithm>

namespace {

// Kept in the order given, for finding duplicates and for quoting the user's own wording.
struct GivenOption {
  std::string name;
  std::string spelling;  // as on the command line, for the messages
};

// A negative number is an argument, not an option.
bool looksLikeOption(const std::string& arg) {
  // A lone "-" is an argument too, and so is "-5"; "--" counts as an option here and is handled by
  // the main loop.
  if (arg.size() < 2 || arg[0] != '-') return false;
  return !(arg[1] >= '0' && arg[1] <= '9');
}

void collectNames(const CommandOptions& options, std::set<std::string>* values,
                  std::set<std::string>* flags) {
  values->insert(options.valueNames.begin(), options.valueNames.end());
  flags->insert(options.flagNames.begin(), options.flagNames.end());
  // Verbs carry options of their own, so the collection goes down through them.
  for (const auto& verb : options.verbs) collectNames(verb.second, values, flags);
}

}  // namespace

bool parseCommandArguments(const std::string& name, const std::string& usage,
                           const CommandOptions& options, bool jsonBefore,
                           const std::vector<std::string>& arguments, ParsedArguments* parsed,
                           std::string* error) {
  // --help wins over every other fault of the line: who asks for the usage
  // is told it.
  for (const std::string& arg : arguments) {
    // Words after "--" are plain arguments, so a "--help" there asks for nothing.
    if (arg == "--") break;
    if (arg == "--help") {
      parsed->help = true;
      return true;
    }
  }

  // First the words are told apart with the names of every verb, since the
  // verb that decides which options count may come after an option.
  std::set<std::string> values, flags;
  collectNames(options, &values, &flags);
  flags.insert("json");  // checked against the declaration below
  CliArgs& args = parsed->args;
  std::vector<GivenOption> given;
  // A --json placed before the command counts as given: a second one is a duplicate, and the
  // checks below apply to it as well.
  if (jsonBefore) given.push_back({"json", "--json"});
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (optionsEnded || !looksLikeOption(arg)) {
      args.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // There are no short options, so "-x" is refused.
    if (arg.compare(0, 2, "--") != 0) {
      *error = "Unbekannte Option: " + arg;
      return false;
    }
    // "--from=a=b" splits at the first "=" into the name "from" and the value "a=b"; "--from="
    // gives an empty value.
    std::string option = arg.substr(2);
    const std::size_t eq = option.find('=');
    const bool inlineValue = eq != std::string::npos;
    std::string value;
    if (inlineValue) {
      value = option.substr(eq + 1);
      option.resize(eq);
    }
    const GivenOption entry{option, inlineValue ? arg : "--" + option};
    for (const GivenOption& earlier : given) {
      if (earlier.name == option) {
        *error = "Option doppelt angegeben: --" + option;
        return false;
      }
    }
    // A name that is a flag for one verb and takes a value for another is read as taking a value,
    // because the verb is not settled yet.
    if (flags.count(option) && !values.count(option)) {
      if (inlineValue) {
        *error = "Option nimmt keinen Wert: " + arg;
        return false;
      }
      args.flags.insert(option);
    } else if (values.count(option)) {
      if (!inlineValue) {
        if (i + 1 >= arguments.size()) {
          *error = "Option ohne Wert: " + arg;
          return false;
        }
        // The next word is taken whatever it looks like, so "--offset -3" works, and a following
        // "--name" would also be used up as the value.
        value = arguments[++i];
      }
      args.options[option] = value;
    } else {
      *error = "Unbekannte Option: " + arg;
      return false;
    }
    given.push_back(entry);
  }
  if (jsonBefore) args.flags.insert("json");

  // Then the declaration that applies: the command's, or its verb's.
  const CommandOptions* applies = &options;
  std::size_t counted = args.positional.size();
  std::string shownName = name;
  if (!options.verbs.empty()) {
    // With no positional at all, the first declared verb is the default.
    const std::string verb = args.positional.empty() ? options.verbs.front().first
                                                     : args.positional.front();
    auto it = std::find_if(options.verbs.begin(), options.verbs.end(),
                           [&](const auto& entry) { return entry.first == verb; });
    if (it == options.verbs.end()) {
      *error = "Unbekannter Befehl: " + name + " " + verb + " (Aufruf: lumo " + usage + ")";
      return false;
    }
    applies = &it->second;
    // The verb is not counted as an argument but stays at the front of args.positional.
    if (counted > 0) --counted;
    shownName += " " + verb;
  }

  for (const GivenOption& option : given) {
    // An option that some other verb knows passed the first pass; it is refused here if this verb
    // does not declare it.
    const bool taken = args.flags.count(option.name) ? applies->flagNames.count(option.name)
                                                     : applies->valueNames.count(option.name);
    if (!taken) {
      *error = "Unbekannte Option: " + option.spelling;
      return false;
    }
  }
  // At most one option of a group may appear; the message names the first two in the order given.
  for (const std::vector<std::string>& group : applies->exclusiveGroups) {
    std::string first;
    for (const GivenOption& option : given) {
      if (std::find(group.begin(), group.end(), option.name) == group.end()) continue;
      if (first.empty()) {
        first = option.spelling;
      } else {
        *error = "Optionen schlie\xC3\x9F" "en einander aus: " + first + ", " + option.spelling;
        return false;
      }
    }
  }
  const int count = static_cast<int>(counted);
  if (applies->mostPositional != CommandOptions::kAnyCount && count > applies->mostPositional) {
    // Skips the verb, if there is one, to find the first surplus word. For "show a b" with one
    // argument allowed, counted is 2 and the index is 3 - 2 + 1 = 2, which is "b".
    const std::size_t extra =
        args.positional.size() - counted + static_cast<std::size_t>(applies->mostPositional);
    *error = "\xC3\x9C" "berz\xC3\xA4hliges Argument: " + args.positional[extra];
    return false;
  }
  if (count < applies->leastPositional) {
    *error = "Argument fehlt (Aufruf: lumo " + usage + ")";
    return false;
  }
  return true;
}
