// Command-line and table helpers shared by lumo_bench and lumo_ui_bench.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// "--name" or "--name=value": true when `arg` is that flag, with its value
// ("" without one).
bool takeFlag(const char* arg, const char* name, std::string* value);
// The non-empty parts of a comma-separated list.
std::vector<std::string> splitList(const std::string& text);
// A comma-separated list of positive sizes; false when a part is not one.
bool parseSizes(const std::string& text, std::vector<std::size_t>* sizes);
// The whole file, "" when it cannot be read.
std::string readFile(const std::string& path);
// "12.3 us", "4.56 ms" or "7.89 s".
std::string formatSeconds(double seconds);
