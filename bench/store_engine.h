// The work the benchmark asks of an appointment store, one call per case.
//
// Two engines implement it: LumoRask's own store (lumo_engine.h) and the
// SQLite baseline (sqlite_engine.h). Each works on the files of one
// directory. Calls return false on failure and then leave `error()` set;
// the list calls give the number of appointments found, or -1 on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class StoreEngine {
 public:
  virtual ~StoreEngine() = default;

  virtual const char* name() const = 0;
  // Creates an empty store in `directory` (which exists and is empty).
  virtual bool create(const std::string& directory) = 0;
  // Opens the store whose consistent files lie in `directory`.
  virtual bool open(const std::string& directory) = 0;
  // Closes the files; what was stored stays.
  virtual bool close() = 0;

  // Appointments [first, last) of the generated set, each with the
  // occupancy check of a normal store.
  virtual bool addChecked(std::size_t first, std::size_t last) = 0;
  // The same without the check, as a program adds records it trusts.
  virtual bool addUnchecked(std::size_t first, std::size_t last) = 0;
  // Creates the store in `directory` and loads appointments [0, n) the
  // fastest way the engine's users know; closed afterwards by the caller.
  // By default: create, then addUnchecked.
  virtual bool bulkLoad(const std::string& directory, std::size_t n) {
    return create(directory) && addUnchecked(0, n);
  }

  virtual long listByDate(std::int32_t firstDay, std::int32_t lastDay) = 0;
  virtual long listByArea(std::int16_t area, std::int32_t firstDay, std::int32_t lastDay) = 0;
  virtual long listByDepartment(std::int16_t department, std::int32_t firstDay,
                                std::int32_t lastDay) = 0;
  // Every appointment whose text holds `word`, case ignored.
  virtual long searchText(const std::string& word) = 0;

  virtual bool rebuildIndexes() = 0;
  // Deletes every tenth appointment (the 10th, 20th, ... in order of entry).
  virtual bool deleteEveryTenth() = 0;
  virtual bool pack() = 0;

  // The number of appointments in the store, for checks.
  virtual long count() = 0;

  const std::string& error() const { return error_; }

 protected:
  void setError(std::string text) { error_ = std::move(text); }

 private:
  std::string error_;
};

// "lumo" or "sqlite"; null for an unknown name.
std::unique_ptr<StoreEngine> makeStoreEngine(const std::string& name);
