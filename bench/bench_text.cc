/*
 * Turns command-line arguments into values and measured seconds into short text. An argument is
 * first matched by takeFlag, and its value can then go through splitList, on which parseSizes
 * builds. The functions share no state and print nothing, so reporting bad input is left to the
 * caller.
 */
#include "bench_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

bool takeFlag(const char* arg, const char* name, std::string* value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(arg, name, length) != 0) return false;
  if (arg[length] == '\0') {
    *value = "";
    return true;
  }
  // Rejects a longer flag that merely starts with the name, such as "--tables" for "--table".
  if (arg[length] != '=') return false;
  *value = arg + length + 1;
  return true;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

bool parseSizes(const std::string& text, std::vector<std::size_t>* sizes) {
  sizes->clear();
  for (const std::string& part : splitList(text)) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(part.c_str(), &end, 10);
    // Text left after the digits fails the whole list: "10000,5k" gives false, with 10000 already
    // in sizes.
    if (end == part.c_str() || *end != '\0' || value == 0) return false;
    sizes->push_back(static_cast<std::size_t>(value));
  }
  return !sizes->empty();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string formatSeconds(double seconds) {
  char buffer[32];
  if (seconds < 1e-3) {
    std::snprintf(buffer, sizeof buffer, "%.1f us", seconds * 1e6);
  } else if (seconds < 1.0) {
    std::snprintf(buffer, sizeof buffer, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
  }
  return buffer;
}
