// The read cases, one add and the iCalendar export and import (LumoRask
// alone; their peak memory is the point) as whole processes: the `lumo` program
// against the `sqlite3` program on the same query, each started afresh, so
// that what a user waits for at the command line is compared, start-up and
// output included. Timed by the parent around start and end of the child.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ProcessCase {
  const char* id;
  const char* label;
  bool lumoOnly = false;    // no SQLite counterpart (iCalendar)
  std::size_t maxN = 0;     // run only up to this size (0: every size)
};

const std::vector<ProcessCase>& processCases();

struct ProcessRun {
  bool ok = false;
  double seconds = 0;
  long peakKilobytes = 0;
  long rows = -1;  // lines written (for the add: 1 when it succeeded)
  std::string problem;
};

// Sets up the command-line data directory beside the lumo base of size n
// (store files, calendar, master data) once; false with `error` set.
bool prepareProcessBase(std::size_t n, std::string* error);
void removeProcessBase(std::size_t n);

// One run of case `id` for `engine` ("lumo" or "sqlite") at size n.
ProcessRun runProcessCase(const std::string& id, const std::string& engine, std::size_t n);

// The rows a correct run writes.
long expectedProcessRows(const std::string& id, std::size_t n);
