// The in-memory lists of departments and of areas.
//
// A list owns its records and keeps them in the order they were added; list
// boxes show them in that order. `capacity` and `growth` mirror the slot
// reservation of the DOS edition: they are written to the file header, and a
// full list at the limit of 16380 records (or with growth 0) refuses another
// record with the list error. `modified` is set by every edit or addition
// and never cleared during a run; `backupMade` records that the file of the
// list was backed up in this run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "masterdata/department.h"

constexpr int kMaxListCapacity = 16380;
constexpr int kListGrowth = 10;
constexpr int kDepartmentListCapacity = 10;
constexpr int kAreaListCapacity = 100;

template <typename Record>
class MasterList {
 public:
  explicit MasterList(int capacity) : capacity_(capacity) {}

  int count() const { return static_cast<int>(records_.size()); }
  bool empty() const { return records_.empty(); }
  const Record& at(int index) const { return records_[index]; }
  Record& at(int index) { return records_[index]; }
  const std::vector<Record>& records() const { return records_; }

  // Appends; false (after the list error box) when the list is full and
  // cannot grow.
  bool add(const Record& record);
  // Removes the record at `index` (the others keep their order); false with
  // the list error box when the index is out of range.
  bool removeAt(int index);
  // Removes the first record with `id`; false when there is none.
  bool removeId(MasterId id);

  // The first record with `id`, or null.
  const Record* findById(MasterId id) const;
  Record* findById(MasterId id);
  // The position of the first record with `id`, or -1.
  int indexOf(MasterId id) const;

  int capacity() const { return capacity_; }
  int growth() const { return growth_; }
  // Used by the file reader to restore what the file said.
  void setLayout(int capacity, int growth);

  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }
  bool backupMade() const { return backupMade_; }
  void setBackupMade(bool made) { backupMade_ = made; }

  void clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
  int capacity_;
  int growth_ = kListGrowth;
  bool modified_ = false;
  bool backupMade_ = false;
};

class DepartmentList : public MasterList<Department> {
 public:
  DepartmentList() : MasterList<Department>(kDepartmentListCapacity) {}
};

class AreaList : public MasterList<Area> {
 public:
  AreaList() : MasterList<Area>(kAreaListCapacity) {}
};

// The smallest id from 0 upwards that no record uses; kNoId when all are
// taken.
template <typename Record>
MasterId nextFreeId(const MasterList<Record>& list);

// The name of the record with `id`, or "" when there is none.
template <typename Record>
std::string nameOf(const MasterList<Record>& list, MasterId id);

// The symbol of the area with `id`, or a blank when there is none.
std::uint8_t symbolOf(const AreaList& areas, MasterId id);

// Names are the same when equal after upperAscii: "Labor" and "LABOR" are,
// "Büro" and "BÜRO" are not.
bool sameName(const std::string& a, const std::string& b);
