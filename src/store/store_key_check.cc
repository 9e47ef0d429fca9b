/*
 * Reads LUMO.TER and the index files from disk and reports where they disagree, changing nothing.
 * checkStoreKeys first turns the data file into two tables addressed by record number, then sends
 * a fresh KeyWalker over each index; the walker recurses through the pages and holds every key it
 * meets against those tables. Faults gather as text lines in the caller's vector, while the bool
 * results say whether to go on and whether the store is sound. The two functions at the end are
 * cheaper tests that look at stamps, the marker and the file size, not at keys.
 */
#include "store/store_key_check.h"

#include <memory>

#include "common/file_system.h"
#include "store/appointment_keys.h"
#include "store/appointment_record.h"
#include "store/appointment_store.h"
#include "store/byte_order.h"
#include "store/index_page.h"
#include "store/index_rebuild.h"

namespace {

// Walks the pages of one index file and compares each item with the record
// it points at.
class KeyWalker {
 public:
  KeyWalker(const std::string& name, IndexKind kind, const std::vector<KeySource>& byRecord,
            const std::vector<bool>& inUse, std::vector<std::string>* faults)
      : name_(name), kind_(kind), byRecord_(byRecord), inUse_(inUse), faults_(faults) {}

  // Call once per walker: the key count, the visited marks and the verdict are not reset. A walk
  // that breaks off returns before the count is compared, since a partial count would add a
  // misleading second fault.
  bool run(const std::string& path, std::int64_t expectedKeys) {
    if (fileSystem().open(path, OpenMode::read, &file_) != kIoOk) {
      return fault("nicht lesbar");
    }
    std::uint64_t bytes = 0;
    std::uint8_t header[12] = {};
    if (file_->size(&bytes) != kIoOk || file_->readAt(0, header, sizeof header) != kIoOk) {
      return fault("Kopf nicht lesbar");
    }
    // The division drops a partial page at the end: three and a half pages give 3, so the walk
    // accepts pages 1 and 2.
    pages_ = static_cast<std::int64_t>(bytes / kPageBytes);
    visited_.assign(static_cast<std::size_t>(pages_), false);
    const std::int32_t root = loadInt32(header + 8);
    // Root 0 means an empty tree; keys_ then stays 0, which is right only if no record is in use.
    if (root != 0 && !walk(root, 0)) return false;
    if (keys_ != expectedKeys) {
      fault(std::to_string(keys_) + " Schl\xFCssel, aber " + std::to_string(expectedKeys) +
            " Termine in LUMO.TER");
    }
    return sound_;
  }

 private:
  // Returns false so that a caller can report and give up in one statement; checkItem ignores the
  // result and goes on.
  bool fault(const std::string& text) {
    faults_->push_back(name_ + ": " + text);
    sound_ = false;
    return false;
  }

  bool walk(std::int32_t page, int depth) {
    // Must come before visited_ is indexed; the depth limit also bounds the stack, as each level
    // holds a whole page image.
    if (page < 1 || page >= pages_ || depth > IndexFile::kMaxDepth) {
      return fault("Seite " + std::to_string(page) + " au\xDF" "erhalb der Datei");
    }
    // A page reached twice, through a loop or two parents, would have its keys counted again.
    if (visited_[static_cast<std::size_t>(page)]) {
      return fault("Seite " + std::to_string(page) + " mehrfach erreicht");
    }
    visited_[static_cast<std::size_t>(page)] = true;
    std::uint8_t image[kPageBytes];
    if (file_->readAt(static_cast<std::uint64_t>(page) * kPageBytes, image, kPageBytes) != kIoOk) {
      return fault("Seite " + std::to_string(page) + " nicht lesbar");
    }
    const IndexPageView view(image);
    if (view.count() > kMaxPageItems) {
      return fault("Seite " + std::to_string(page) + ": zu viele Eintr\xE4" "ge");
    }
    if (view.child(0) != 0 && !walk(view.child(0), depth + 1)) return false;
    for (int i = 1; i <= view.count(); ++i) {
      checkItem(view.reference(i), view.key(i));
      if (view.child(i) != 0 && !walk(view.child(i), depth + 1)) return false;
    }
    return true;
  }

  // Counts the key before judging it, so a wrong key is reported for itself and does not also
  // upset the total.
  void checkItem(std::int32_t reference, const IndexKey& key) {
    ++keys_;
    if (reference < 1 || static_cast<std::size_t>(reference) >= inUse_.size() ||
        !inUse_[static_cast<std::size_t>(reference)]) {
      fault("Schl\xFCssel zu Satz " + std::to_string(reference) + ", der nicht belegt ist");
      return;
    }
    const IndexKey expected =
        keyOfSource(kind_, byRecord_[static_cast<std::size_t>(reference)]);
    if (expected != key) {
      fault("Schl\xFCssel zu Satz " + std::to_string(reference) + " passt nicht zum Satz");
    }
  }

  const std::string name_;
  const IndexKind kind_;
  const std::vector<KeySource>& byRecord_;
  const std::vector<bool>& inUse_;
  std::vector<std::string>* faults_;
  std::unique_ptr<File> file_;
  std::int64_t pages_ = 0;
  std::vector<bool> visited_;
  std::int64_t keys_ = 0;
  bool sound_ = true;
};

}  // namespace

bool checkStoreKeys(const std::string& directory, std::vector<std::string>* faults) {
  const std::string dataPath = directory + kDataFileName;
  std::uint64_t bytes = 0;
  {
    // The inner block closes the file before collectKeySources is given the same path.
    std::unique_ptr<File> file;
    if (fileSystem().open(dataPath, OpenMode::read, &file) != kIoOk ||
        file->size(&bytes) != kIoOk) {
      faults->push_back(std::string(kDataFileName) + ": nicht lesbar");
      return false;
    }
  }
  // Slot 0 is counted too: a file of three record lengths gives 3, with records 1 and 2.
  const auto count = static_cast<std::int32_t>(bytes / AppointmentRecord::kSize);
  std::vector<KeySource> sources;
  if (!collectKeySources(dataPath, count, &sources)) {
    faults->push_back(std::string(kDataFileName) + ": nicht lesbar");
    return false;
  }
  // A start the program never writes (a foreign file stored one before
  // minute 0) misplaces the appointment in every view.
  bool startsSound = true;
  for (const KeySource& s : sources) {
    // A start of -1 passes as a record without a time; -2 and 1436 are reported, 0 and 1435 are
    // not.
    if (s.startTime != -1 && (s.startTime < 0 || s.startTime > 1435)) {
      faults->push_back(std::string(kDataFileName) + ": Satz " + std::to_string(s.recordNumber) +
                        ": Beginn " + std::to_string(s.startTime) +
                        " au\xDF" "erhalb von 0 bis 1435 Minuten");
      startsSound = false;
    }
  }
  // Slots that no source fills stay marked as not in use, which is how checkItem recognises a key
  // to a free record.
  std::vector<KeySource> byRecord(static_cast<std::size_t>(count > 0 ? count : 0));
  std::vector<bool> inUse(byRecord.size(), false);
  for (const KeySource& s : sources) {
    byRecord[static_cast<std::size_t>(s.recordNumber)] = s;
    inUse[static_cast<std::size_t>(s.recordNumber)] = true;
  }

  const struct {
    const char* name;
    IndexKind kind;
  } indexes[] = {{kDateIndexName, IndexKind::date},
                 {kDepartmentIndexName, IndexKind::department},
                 {kAreaIndexName, IndexKind::area}};
  bool sound = true;
  for (const auto& index : indexes) {
    KeyWalker walker(index.name, index.kind, byRecord, inUse, faults);
    // run stands left of && so that a fault in one index does not keep the next from being
    // checked.
    sound = walker.run(directory + index.name, static_cast<std::int64_t>(sources.size())) && sound;
  }
  return sound && startsSound;
}

bool storeFilesAgree(const std::string& directory) {
  // A stamp that cannot be read counts as 0; with the test that data is not 0, files that are all
  // missing do not pass as agreeing.
  auto stampOf = [&](const char* name) {
    std::int64_t stamp = 0;
    if (fileSystem().stamp(directory + name, &stamp) != kIoOk) return std::int64_t{0};
    return stamp;
  };
  const std::int64_t data = stampOf(kDataFileName);
  return data != 0 && stampOf(kDateIndexName) == data && stampOf(kDepartmentIndexName) == data &&
         stampOf(kAreaIndexName) == data && !fileSystem().exists(directory + kIndexMarkerName);
}

// False also when the file cannot be opened or measured, so false does not prove that a header is
// there.
bool dataFileHoldsNoHeader(const std::string& directory) {
  std::unique_ptr<File> file;
  if (fileSystem().open(directory + kDataFileName, OpenMode::read, &file) != kIoOk) return false;
  std::uint64_t bytes = 0;
  if (file->size(&bytes) != kIoOk) return false;
  return bytes < static_cast<std::uint64_t>(AppointmentRecord::kSize);
}
