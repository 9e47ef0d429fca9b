// The program-wide master data and new records.
#include "masterdata/master_data.h"

namespace {
// Keeps the pointer behind masterData(): it starts at a built-in instance, and ScopedMasterData
// swaps in another one and restores the former when destroyed. Only the address is kept, so a
// replacement must outlive its scope, and nested scopes must end in reverse order.
MasterData defaultData;
MasterData* currentData = &defaultData;
}  // namespace

MasterData& masterData() { return *currentData; }

ScopedMasterData::ScopedMasterData(MasterData& replacement) : previous_(currentData) {
  currentData = &replacement;
}
ScopedMasterData::~ScopedMasterData() { currentData = previous_; }

Department newDepartment(const MasterData& data) {
  Department department;
  department.id = nextFreeId(data.departments);
  return department;
}

Area newArea(const MasterData& data) {
  Area area;
  area.id = nextFreeId(data.areas);
  area.departmentId = data.departments.empty() ? 0 : data.departments.at(0).id;
  area.normalDuration = 5;
  area.symbol = 1;
  return area;
}

std::uint8_t symbolOf(MasterId areaId) { return symbolOf(masterData().areas, areaId); }
