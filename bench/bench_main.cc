// lumo_bench: LumoRask's appointment store against SQLite.
//
//   lumo_bench --table [--sizes=N,...] [--cases=ID,...] [--runs=R] [--keep]
//       every case for both engines, each in a child process, one table
//   lumo_bench [--sizes=N,...] [Google Benchmark flags]
//       the cases as plain Google Benchmark runs (this is also what each
//       child of --table runs, with a filter for one case)
//   lumo_bench --prepare=ENGINE --sizes=N
//       builds the base store of one engine and size
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "bench_text.h"
#include "process_cases.h"
#include "table_run.h"

int main(int argc, char** argv) {
  TableOptions table;
  table.sizes = {10000, 100000, 1000000};
  bool tableRun = false;
  std::string prepareEngine;

  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (takeFlag(argv[i], "--table", &value)) {
      tableRun = true;
    } else if (takeFlag(argv[i], "--keep", &value)) {
      table.keepBases = true;
    } else if (takeFlag(argv[i], "--sizes", &value)) {
      if (!parseSizes(value, &table.sizes)) {
        std::fprintf(stderr, "lumo_bench: --sizes wants numbers above 0, separated by commas\n");
        return 1;
      }
    } else if (takeFlag(argv[i], "--runs", &value)) {
      table.runs = std::atoi(value.c_str());
      if (table.runs < 1) {
        std::fprintf(stderr, "lumo_bench: --runs wants a number above 0\n");
        return 1;
      }
    } else if (takeFlag(argv[i], "--cases", &value)) {
      table.cases = splitList(value);
    } else if (takeFlag(argv[i], "--prepare", &value)) {
      prepareEngine = value;
    } else if (tableRun && takeFlag(argv[i], "--benchmark_min_time", &value)) {
      table.minTime = value;
    } else {
      rest.push_back(argv[i]);
    }
  }

  for (const std::string& c : table.cases) {
    bool known = false;
    for (const BenchCase& one : benchCases()) known = known || c == one.id;
    for (const ProcessCase& one : processCases()) known = known || c == one.id;
    if (!known) {
      std::fprintf(stderr, "lumo_bench: unknown case %s\n", c.c_str());
      return 1;
    }
  }

  if (!prepareEngine.empty()) {
    bool known = false;
    for (const std::string& e : benchEngines()) known = known || e == prepareEngine;
    if (!known) {
      std::fprintf(stderr, "lumo_bench: unknown engine %s\n", prepareEngine.c_str());
      return 1;
    }
    for (std::size_t n : table.sizes) {
      std::string error;
      if (!prepareBase(prepareEngine, n, &error)) {
        std::fprintf(stderr, "lumo_bench: %s\n", error.c_str());
        return 1;
      }
    }
    return 0;
  }

  if (tableRun) return runTable(table);

  registerBenchCases(table.sizes);
  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
