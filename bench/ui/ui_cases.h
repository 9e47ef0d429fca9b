// The cases of lumo_ui_bench: the desktop program's windows on a store of
// N generated appointments (workload.h), on Qt's offscreen platform, with
// the real main frame, its store listener and the program-wide objects as
// the program sets them up. Every case times only its own work (manual
// time), including the event-loop passes that bring the windows up to date
// and paint them; building the base store and copying it are untimed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct UiCase {
  const char* id;
  const char* label;
};

const std::vector<UiCase>& uiCases();
std::string uiBenchName(const std::string& caseId, std::size_t n);
void registerUiCases(const std::vector<std::size_t>& sizes);
// Builds the base store of size n (shared with lumo_bench) unless complete.
bool prepareUiBase(std::size_t n, std::string* error);
