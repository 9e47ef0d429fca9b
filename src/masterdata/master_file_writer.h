// Turns a department or area list into the bytes of its file (layout in
// master_file_format.h). Names go out in the given character set.
#pragma once

#include <string>

#include "masterdata/master_list.h"
#include "common/character_set.h"

std::string encodeDepartmentList(const DepartmentList& list, CharacterSet set);
std::string encodeAreaList(const AreaList& list, CharacterSet set);
