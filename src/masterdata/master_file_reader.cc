// Reading the list files with every length checked before use.
#include "masterdata/master_file_reader.h"

#include <algorithm>
#include <cstdint>

#include "masterdata/master_file_format.h"

namespace {

// Decodes the bytes of a list file in one forward pass, with ByteReader keeping the position. Its
// read methods do not check bounds themselves; callers must ask left() first, which also keeps the
// subtraction there from wrapping. decode checks the header and each tag, then readEntry picks the
// fields by record type, with readCommon handling the shared part. The reader refers to the
// caller's string, which must outlive it.
class ByteReader {
 public:
  explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}

  bool left(std::size_t count) const { return bytes_.size() - position_ >= count; }
  std::uint8_t byte() { return static_cast<std::uint8_t>(bytes_[position_++]); }
  std::uint16_t uint16() {
    // The low byte is fetched in its own statement because the operands of | have no fixed
    // evaluation order. Bytes 1E 27 give 30 + 39 * 256 = 10014.
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  std::int16_t int16() { return static_cast<std::int16_t>(uint16()); }
  std::string text(std::size_t length) {
    std::string result = bytes_.substr(position_, length);
    position_ += length;
    return result;
  }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

// Reads the name and id that both kinds of entry begin with (after the tag).
bool readCommon(ByteReader& in, std::size_t fixedRest, CharacterSet set, Department* record) {
  if (!in.left(1)) return false;
  const std::size_t length = in.byte();
  // One check covers the name and all fixed fields after it, so the later reads need none. An area
  // with a 5-byte name needs 5 + 7 = 12 more bytes: id 2, department 2, duration 2, symbol 1.
  if (!in.left(length + fixedRest)) return false;
  record->name = textFromFile(in.text(length), set);
  record->id = in.int16();
  return true;
}

bool readEntry(ByteReader& in, CharacterSet set, Department* department) {
  return readCommon(in, 2, set, department);
}

bool readEntry(ByteReader& in, CharacterSet set, Area* area) {
  if (!readCommon(in, 7, set, area)) return false;
  area->departmentId = in.int16();
  area->normalDuration = in.int16();
  area->symbol = in.byte();
  return true;
}

template <typename Record, typename List>
ListFileStatus decode(const std::string& bytes, CharacterSet set, std::uint16_t tag,
                      List* list) {
  ListFileStatus status;
  list->clear();
  list->setModified(false);
  list->setBackupMade(false);

  ByteReader in(bytes);
  if (!in.left(kListHeaderSize)) {
    status.damage = ListFileDamage::shortHeader;
    return status;
  }
  const int count = in.int16();
  const int capacity = in.int16();
  const int growth = in.int16();
  if (count < 0 || count > kMaxListCapacity) {
    status.damage = ListFileDamage::badCount;
    return status;
  }
  // Set before the entries are added, with room for all of them, so that add() need not grow or
  // refuse: a count of 12 with a capacity of 10 gives 12.
  list->setLayout(std::max(capacity, count), growth);

  for (int i = 0; i < count; ++i) {
    if (!in.left(2)) {
      status.damage = ListFileDamage::shortEntry;
      return status;
    }
    const std::uint16_t entryTag = in.uint16();
    // An empty entry uses up one of the `count` entries but is not included in entriesRead.
    if (entryTag == kEmptyEntryTag) continue;
    if (entryTag != tag) {
      status.damage = ListFileDamage::badTag;
      return status;
    }
    Record record;
    if (!readEntry(in, set, &record)) {
      status.damage = ListFileDamage::shortEntry;
      return status;
    }
    list->add(record);
    ++status.entriesRead;
  }
  return status;
}

}  // namespace

ListFileStatus decodeDepartmentList(const std::string& bytes, CharacterSet set,
                                    DepartmentList* list) {
  return decode<Department>(bytes, set, kDepartmentTag, list);
}

ListFileStatus decodeAreaList(const std::string& bytes, CharacterSet set, AreaList* list) {
  return decode<Area>(bytes, set, kAreaTag, list);
}
