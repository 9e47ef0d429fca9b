// The one-table run: every case for both engines at every size, each in a
// child process of its own, then one table of times, ratios and peaks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TableOptions {
  std::vector<std::size_t> sizes;
  std::vector<std::string> cases;  // empty: all
  bool keepBases = false;
  std::string minTime;             // passed on as --benchmark_min_time
  int runs = 5;                    // child runs per case and engine
};

// Returns the process exit code: 0 when every case ran and every count
// matched, 1 otherwise.
int runTable(const TableOptions& options);
