// Writing the list files byte by byte.
#include "masterdata/master_file_writer.h"

#include <algorithm>
#include <cstdint>

#include "masterdata/master_file_format.h"

namespace {

// Builds the file image in a string by appending the header and then each record in list order.
// putInt16 writes the low byte first and keeps only the low 16 bits, so -1 becomes FF FF. The
// order of the calls is the file layout and must match the reader field by field.
void putInt16(std::string* out, int value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out->push_back(static_cast<char>(bits & 0xFF));
  out->push_back(static_cast<char>(bits >> 8));
}

void putName(std::string* out, const std::string& name, CharacterSet set) {
  // Converted before it is measured, since the length byte must count the bytes stored in the
  // file's character set.
  std::string stored = textToFile(name, set);
  // The length is one byte; a longer name would break every entry after it.
  if (stored.size() > kMaxNameLength) stored.resize(kMaxNameLength);
  out->push_back(static_cast<char>(stored.size()));
  out->append(stored);
}

template <typename Record>
void putHeader(std::string* out, const MasterList<Record>& list) {
  putInt16(out, list.count());
  // Keeps the written capacity from falling below the count, as the layout demands.
  putInt16(out, std::max(list.capacity(), list.count()));
  putInt16(out, list.growth());
}

}  // namespace

std::string encodeDepartmentList(const DepartmentList& list, CharacterSet set) {
  std::string out;
  putHeader(&out, list);
  for (const Department& department : list.records()) {
    putInt16(&out, kDepartmentTag);
    putName(&out, department.name, set);
    putInt16(&out, department.id);
  }
  return out;
}

std::string encodeAreaList(const AreaList& list, CharacterSet set) {
  std::string out;
  putHeader(&out, list);
  for (const Area& area : list.records()) {
    putInt16(&out, kAreaTag);
    putName(&out, area.name, set);
    putInt16(&out, area.id);
    putInt16(&out, area.departmentId);
    putInt16(&out, area.normalDuration);
    out.push_back(static_cast<char>(area.symbol));
  }
  return out;
}
