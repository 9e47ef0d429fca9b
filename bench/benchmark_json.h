// Reading back the one result of a child's Google Benchmark JSON output.
#pragma once

#include <string>

struct CaseResult {
  bool found = false;
  bool failed = false;
  std::string errorMessage;
  double seconds = 0;  // real (here: manual) time per iteration
  double iterations = 0;
  long rows = -1;
};

// Parses the first benchmark entry of the JSON text Google Benchmark writes
// with --benchmark_format=json. Only the fields used here are read.
CaseResult parseBenchmarkJson(const std::string& json);
