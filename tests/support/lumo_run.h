// Runs the lumo program of the build as a child process and collects its
// exit code, standard output and standard error (each whole, in its own
// string).
#pragma once

#include <string>

struct LumoRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // Both streams, standard output first, for searching a message.
  std::string all() const { return out + err; }
};

// `lumo ARGUMENTS`; the arguments are given to the shell as they stand.
// `wrapper` (when given) comes before the program, as a command that runs
// it (for example one that runs it as another user).
LumoRun runLumoCommand(const std::string& arguments, const std::string& wrapper = "");
// `lumo --dir DIR ARGUMENTS`.
LumoRun runLumo(const std::string& dir, const std::string& arguments);
