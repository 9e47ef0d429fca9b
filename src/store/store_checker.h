// Checks of the store's files for `lumo check` and the tests.
//
// The checks read the files through fileSystem() on their own (closed files
// are checked as they lie on disk) and never change them. Each fault found
// is one text line in Windows-1252 that names the file and, where it is
// about one, the record or page: «LUMODAT.IDX: Seite 7: 85 Einträge». An
// empty list means the file is sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A record file: its header (readable, record size as expected, signature
// not checked) and its free list (links inside the file, no cycle, no
// record twice, length equal to freeCount, every record on it freed).
// Returns false when a fault was found.
bool checkRecordFile(const std::string& name, std::uint16_t recordSize,
                     std::vector<std::string>* faults);

// An index file: the header as above (record size 80 x keyLength + 725, the
// root inside the file), the free list, and the tree: every page reachable
// once and not also free, every page either in the tree or free, item
// counts at most 80 and 40..80 below the root, the root not empty, all
// leaves on one level, keys ascending by (key, reference) within each page
// and across the subtrees, key lengths at most keyLength, child pages inside
// the file. With duplicates not allowed, equal keys are a fault too.
bool checkIndexFile(const std::string& name, int keyLength, bool duplicatesAllowed,
                    std::vector<std::string>* faults);

// The number of keys of a sound index file, found by the same walk (for
// comparing an index against its record file); -1 when it is not sound.
std::int64_t countIndexKeys(const std::string& name, int keyLength);

// The appointments of LUMO.TER: every record in use has a day inside the
// calendar (a block of zeros, a record gone bad, has not). Each such record
// is a fault «LUMO.TER: Satz 141: ...». False when one was found or the
// file could not be read.
bool checkAppointmentRecords(const std::string& name, std::vector<std::string>* faults);
