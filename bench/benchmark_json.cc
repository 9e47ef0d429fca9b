// Minimal reader of Google Benchmark's JSON output (see benchmark_json.h).
// The format is the library's own and flat for one entry, so a search for
// the keys after "benchmarks" is enough; a full JSON parser is not needed.
#include "benchmark_json.h"

#include <cstdlib>

namespace {

// The text after `"key": ` in `json` from `from`, or npos.
std::size_t valueAt(const std::string& json, const std::string& key, std::size_t from) {
  std::size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return at;
  at += key.size() + 3;
  while (at < json.size() && json[at] == ' ') ++at;
  return at;
}

bool numberField(const std::string& json, const std::string& key, std::size_t from,
                 double* value) {
  std::size_t at = valueAt(json, key, from);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(json.c_str() + at, &end);
  return end != json.c_str() + at;
}

std::string stringField(const std::string& json, const std::string& key, std::size_t from) {
  std::size_t at = valueAt(json, key, from);
  if (at == std::string::npos || json[at] != '"') return "";
  std::string text;
  for (std::size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] == '\\' && i + 1 < json.size()) ++i;
    text += json[i];
  }
  return text;
}

}  // namespace

CaseResult parseBenchmarkJson(const std::string& json) {
  CaseResult result;
  std::size_t start = json.find("\"benchmarks\"");
  if (start == std::string::npos) return result;
  start = json.find('{', start);
  if (start == std::string::npos) return result;
  result.found = true;
  std::size_t end = json.find('}', start);

  std::size_t error = valueAt(json, "error_occurred", start);
  if (error != std::string::npos && error < end && json.compare(error, 4, "true") == 0) {
    result.failed = true;
    result.errorMessage = stringField(json, "error_message", start);
    return result;
  }
  double time = 0;
  if (!numberField(json, "real_time", start, &time)) {
    result.found = false;
    return result;
  }
  std::string unit = stringField(json, "time_unit", start);
  double scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1.0;
  result.seconds = time * scale;
  numberField(json, "iterations", start, &result.iterations);
  double rows = -1;
  std::size_t rowsAt = valueAt(json, "rows", start);
  if (rowsAt != std::string::npos && rowsAt < end && numberField(json, "rows", start, &rows)) {
    result.rows = static_cast<long>(rows);
  }
  return result;
}
