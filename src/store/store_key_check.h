// The check of every index key against its record, for `lumo check` and the
// tests: each key of the three index files must point at a record of
// LUMO.TER that is in use and has that very key, and each index must hold
// as many keys as LUMO.TER has records in use (with the ascending order that
// checkIndexFile verifies, that makes one key per record and index). A
// timed record must start within the day (minute 0 to 1435).
//
// The files are read as they lie on disk and never changed; run it on a
// closed store, after the structural checks of store_checker.h.
#pragma once

#include <string>
#include <vector>

// `directory` ends in "/". Each fault is one Windows-1252 line naming the
// file. False when a fault was found or a file could not be read.
bool checkStoreKeys(const std::string& directory, std::vector<std::string>* faults);

// Whether the stamps and the marker say that the indexes match LUMO.TER
// (what the store's open decides a rebuild by).
bool storeFilesAgree(const std::string& directory);
// LUMO.TER of `directory` is there but shorter than its header: a creation
// cut short (or a file emptied by something else). It holds no record, so
// readers take it as an empty store and the next writer makes it anew.
bool dataFileHoldsNoHeader(const std::string& directory);
