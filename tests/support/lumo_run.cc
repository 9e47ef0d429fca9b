/*
 * Runs the program through the shell with both streams redirected into files of a scratch
 * directory, and reads those files back once it has ended.
 */
#include "support/lumo_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

LumoRun runLumoCommand(const std::string& arguments, const std::string& wrapper) {
  TempDir scratch;
  const std::string out = scratch.path() + "out", err = scratch.path() + "err";
  const std::string command =
      wrapper + std::string(LUMO_CLI) + " " + arguments + " >'" + out + "' 2>'" + err + "'";
  LumoRun run;
  const int status = std::system(command.c_str());
  // A shell that did not exit normally gives -1; a program the shell cannot find gives the shell's
  // 127.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = contentsOf(out);
  run.err = contentsOf(err);
  return run;
}

LumoRun runLumo(const std::string& dir, const std::string& arguments) {
  return runLumoCommand("--dir '" + dir + "' " + arguments);
}
