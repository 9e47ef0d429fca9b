// Where the benchmark keeps its stores, and copying them between cases.
//
// Every engine and size has one base store, built once ("base-ENGINE-N"
// under the root) and marked complete by a file "complete"; a case works on
// a copy in a directory of its own, so cases never see each other's
// changes. Copies keep the files' modification times: LumoRask decides by
// them whether its index files belong to its data file.
#pragma once

#include <cstddef>
#include <string>

// The root: "lumo-bench" in $LUMO_BENCH_DIR, or in the system's temp
// directory when that is not set.
std::string benchRoot();
std::string baseDirectory(const std::string& engine, std::size_t n);
bool baseIsComplete(const std::string& engine, std::size_t n);
void markBaseComplete(const std::string& engine, std::size_t n);

// Makes an empty directory (removing what was there); false on failure.
bool makeEmptyDirectory(const std::string& path);
// Copies the regular files of `from` into the existing directory `to`,
// keeping their modification times; `error` tells what failed.
bool copyStoreFiles(const std::string& from, const std::string& to, std::string* error);
void removeDirectory(const std::string& path);
// A fresh, unique work directory under the root.
std::string newWorkDirectory(const std::string& tag);
