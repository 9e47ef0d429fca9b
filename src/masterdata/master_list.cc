// List operations of the master-data lists.
#include "masterdata/master_list.h"

#include <algorithm>

#include "common/file_names.h"
#include "common/prompts.h"

// Implements the record list over a vector, with a separate capacity that decides when add()
// refuses. Lookups go through indexOf, a linear search, so with duplicate ids the first record
// wins for finding, naming and removing alike. The free functions build on these lookups to give
// names, symbols and unused ids.
template <typename Record>
bool MasterList<Record>::add(const Record& record) {
  if (count() >= capacity_) {
    if (growth_ <= 0 || capacity_ >= kMaxListCapacity) {
      showListError();
      return false;
    }
    // Growth stops at the limit: 16375 with growth 10 becomes 16380, not 16385.
    capacity_ = std::min(capacity_ + growth_, kMaxListCapacity);
  }
  records_.push_back(record);
  return true;
}

template <typename Record>
bool MasterList<Record>::removeAt(int index) {
  if (index < 0 || index >= count()) {
    showListError();
    return false;
  }
  records_.erase(records_.begin() + index);
  return true;
}

template <typename Record>
bool MasterList<Record>::removeId(MasterId id) {
  const int index = indexOf(id);
  if (index < 0) return false;
  records_.erase(records_.begin() + index);
  return true;
}

template <typename Record>
int MasterList<Record>::indexOf(MasterId id) const {
  for (int i = 0; i < count(); ++i)
    if (records_[i].id == id) return i;
  return -1;
}

template <typename Record>
const Record* MasterList<Record>::findById(MasterId id) const {
  const int index = indexOf(id);
  // Points into the vector, so adding or removing records can invalidate it.
  return index < 0 ? nullptr : &records_[index];
}

template <typename Record>
Record* MasterList<Record>::findById(MasterId id) {
  const int index = indexOf(id);
  return index < 0 ? nullptr : &records_[index];
}

template <typename Record>
void MasterList<Record>::setLayout(int capacity, int growth) {
  // A negative capacity from a file becomes 0; the records themselves are not touched.
  capacity_ = std::max(0, std::min(capacity, kMaxListCapacity));
  growth_ = growth;
}

template <typename Record>
MasterId nextFreeId(const MasterList<Record>& list) {
  // One flag per valid id; ids outside 0..kNoId-1 are passed over so they cannot index beyond it.
  // With ids 0, 1 and 3 in use the result is 2.
  std::vector<bool> used(kNoId, false);
  for (const Record& record : list.records())
    if (record.id >= 0 && record.id < kNoId) used[record.id] = true;
  MasterId id = 0;
  while (id < kNoId && used[id]) ++id;
  return id;
}

template <typename Record>
std::string nameOf(const MasterList<Record>& list, MasterId id) {
  const Record* record = list.findById(id);
  return record ? record->name : std::string();
}

std::uint8_t symbolOf(const AreaList& areas, MasterId id) {
  const Area* area = areas.findById(id);
  return area ? area->symbol : static_cast<std::uint8_t>(' ');
}

bool sameName(const std::string& a, const std::string& b) {
  return upperAscii(a) == upperAscii(b);
}

// The template bodies are visible only here, so another record type needs its own instantiations
// or linking fails.
template class MasterList<Department>;
template class MasterList<Area>;
template MasterId nextFreeId(const MasterList<Department>&);
template MasterId nextFreeId(const MasterList<Area>&);
template std::string nameOf(const MasterList<Department>&, MasterId);
template std::string nameOf(const MasterList<Area>&, MasterId);
