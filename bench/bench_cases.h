// The benchmark cases: what each measures, and their registration with
// Google Benchmark under the names "CASE/ENGINE/N".
//
// Every case times only its own work (manual time); building the base store
// and copying it into the case's directory happen outside the clock. Each
// case reports the number of appointments it found or left as the counter
// "rows", so that a run shows both engines did the same work.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct BenchCase {
  const char* id;
  const char* label;
  // Whether the case changes the store (then each iteration starts from a
  // fresh copy, and large sizes run once).
  bool changesStore;
};

const std::vector<BenchCase>& benchCases();
const std::vector<std::string>& benchEngines();
const char* engineLabel(const std::string& engine);

std::string benchName(const std::string& caseId, const std::string& engine, std::size_t n);

// Registers every case for every engine and size.
void registerBenchCases(const std::vector<std::size_t>& sizes);

// Builds the base store of an engine and size unless it is complete.
// Returns false with `error` set on failure.
bool prepareBase(const std::string& engine, std::size_t n, std::string* error);

// The "rows" a correct engine reports for a case at size n.
long expectedRows(const std::string& caseId, std::size_t n);
