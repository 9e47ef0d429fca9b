// Reads the bytes of a department or area file (layout in
// master_file_format.h) into a list.
//
// Nothing read from the file is trusted: the count is checked against the
// limit of a list, every entry against the bytes that are left, and every
// tag against the kind of file. At the first fault reading stops; the list
// then holds the entries before the fault, and the status says what was
// wrong, so that the caller can tell the user.
#pragma once

#include <string>

#include "masterdata/master_list.h"
#include "common/character_set.h"

enum class ListFileDamage {
  none,
  shortHeader,  // fewer than 6 bytes
  badCount,     // count negative or beyond the limit of a list
  badTag,       // a tag of the wrong kind
  shortEntry,   // the file ends inside an entry, or before count entries
};

struct ListFileStatus {
  ListFileDamage damage = ListFileDamage::none;
  int entriesRead = 0;
  bool ok() const { return damage == ListFileDamage::none; }
};

// Replaces the contents of `list` with the entries of `bytes`; names are
// converted from the given character set. Clears `modified` and
// `backupMade`.
ListFileStatus decodeDepartmentList(const std::string& bytes, CharacterSet set,
                                    DepartmentList* list);
ListFileStatus decodeAreaList(const std::string& bytes, CharacterSet set, AreaList* list);
