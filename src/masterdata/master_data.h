// The program's two master-data lists, and the records a new entry starts
// from.
//
// One `MasterData` is current for the whole process (`masterData()`); the
// application loads it at start, tests install their own with
// `ScopedMasterData`.
#pragma once

#include <cstdint>

#include "masterdata/master_list.h"

struct MasterData {
  DepartmentList departments;
  AreaList areas;
};

MasterData& masterData();

class ScopedMasterData {
 public:
  explicit ScopedMasterData(MasterData& replacement);
  ~ScopedMasterData();
  ScopedMasterData(const ScopedMasterData&) = delete;
  ScopedMasterData& operator=(const ScopedMasterData&) = delete;

 private:
  MasterData* previous_;
};

// An unnamed department with the first free id.
Department newDepartment(const MasterData& data);
// An unnamed area with the first free id, the first department (0 when
// there is none), a duration of 5 minutes and symbol 1.
Area newArea(const MasterData& data);

// The symbol of an area of the program-wide list, or a blank.
std::uint8_t symbolOf(MasterId areaId);
