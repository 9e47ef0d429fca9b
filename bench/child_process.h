// Running one case in a child process of its own, so that its peak memory
// is its own: the child's resident high-water mark comes back from wait4.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
  bool started = false;
  int exitCode = -1;       // -1 when it did not exit normally
  long peakKilobytes = 0;  // ru_maxrss of the child
};

// Runs `program` with `arguments`, its standard output sent to
// `outputFile` (stderr stays shared), and waits for it.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& outputFile);

// The running executable's own path.
std::string selfPath();
