// Consistency checks of the record file and of index files, read straight
// from disk.
#include "store/store_checker.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/file_system.h"
#include "store/byte_order.h"
#include "store/index_page.h"
#include "store/record_file.h"
#include "calendar/calendar.h"
#include "store/appointment_record.h"

namespace {

// A damaged file could yield a line for every page; past this many the
// rest are summed up in one line.
constexpr std::size_t kMaxFaults = 200;

// Collects the faults of one file as text lines, each led by the file's name. Faults past the
// limit are still counted, so a caller can judge soundness by count() even when a line was
// dropped.
class FaultList {
 public:
  FaultList(const std::string& name, std::vector<std::string>* out) : name_(name), out_(out) {}
  void add(const std::string& text) {
    ++count_;
    if (out_->size() < kMaxFaults) out_->push_back(name_ + ": " + text);
  }
  // To be called once, after the last add. Starting from an empty list, 250 faults give 200 lines
  // and then "50 weitere Fehler"; this closing line may go past the limit.
  void finish() {
    if (count_ > kMaxFaults) {
      out_->push_back(name_ + ": " + std::to_string(count_ - kMaxFaults) + " weitere Fehler");
    }
  }
  int count() const { return count_; }

 private:
  std::string name_;
  std::vector<std::string>* out_;
  std::size_t count_ = 0;
};

std::string num(std::int64_t n) { return std::to_string(n); }

// What the header says, plus the open file. Record 0 is the header itself and is included in
// recordCount, so valid record or page numbers run from 1 to recordCount - 1. A firstFree of -1
// means an empty free list, a rootPage of 0 an empty tree.
struct OpenedFile {
  std::unique_ptr<File> file;
  std::uint16_t recordSize = 0;
  std::int32_t recordCount = 0;
  std::int32_t firstFree = -1;
  std::int32_t freeCount = 0;
  std::int32_t rootPage = 0;
};

// Opens the file and reads its header; false when nothing more can be
// checked.
bool openChecked(const std::string& name, std::uint16_t recordSize, FaultList& faults,
                 OpenedFile* opened) {
  IoCode code = fileSystem().open(name, OpenMode::read, &opened->file);
  if (code != kIoOk) {
    faults.add("Datei nicht lesbar (" + ioErrorText(code) + ")");
    return false;
  }
  std::uint64_t bytes = 0;
  code = opened->file->size(&bytes);
  std::uint8_t header[RecordFile::kHeaderFieldBytes] = {};
  // A file shorter than one record is not read at all; the size test further down then reports it
  // with its length.
  if (code == kIoOk && bytes >= recordSize && recordSize >= 14) {
    code = opened->file->readAt(0, header, recordSize < 52 ? recordSize : 52);
  }
  if (code != kIoOk) {
    faults.add("Datei nicht lesbar (" + ioErrorText(code) + ")");
    return false;
  }
  if (bytes < recordSize) {
    faults.add("Dateikopf unvollst\xE4ndig (" + num(static_cast<std::int64_t>(bytes)) + " Bytes)");
    return false;
  }
  const std::uint16_t stored = loadUint16(header + 12);
  // Every offset in the later checks is record number times record size, so a different size in
  // the header ends the check here.
  if (stored != recordSize) {
    faults.add("Dateikopf nennt die Satzl\xE4nge " + num(stored) + " statt " + num(recordSize));
    return false;
  }
  // Not fatal: the division below drops the incomplete record at the end, and the whole records
  // before it are still checked.
  if (bytes % recordSize != 0) {
    faults.add("Dateil\xE4nge " + num(static_cast<std::int64_t>(bytes)) +
               " ist kein Vielfaches der Satzl\xE4nge " + num(recordSize));
  }
  const std::uint64_t count = bytes / recordSize;
  opened->recordSize = recordSize;
  // Capped so that the count fits the 32-bit record numbers; a larger value would turn negative in
  // the cast.
  opened->recordCount = count > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(count);
  opened->firstFree = loadInt32(header);
  opened->freeCount = loadInt32(header + 4);
  opened->rootPage = loadInt32(header + 8);
  return true;
}

// Walks the free list, marking each record on it in `marks` (value 2).
void checkFreeList(OpenedFile& opened, const char* unit, FaultList& faults,
                   std::vector<std::uint8_t>* marks) {
  const std::string what = unit;
  std::int32_t length = 0;
  std::int32_t current = opened.firstFree;
  std::int32_t from = 0;  // 0 = the header
  const std::string fromHeader = "Dateikopf";
  // Each pass marks a record that was unmarked before or leaves the loop, so even a damaged list
  // ends after at most recordCount - 1 passes.
  while (current != -1) {
    const std::string source = from == 0 ? fromHeader : what + " " + num(from);
    if (current < 1 || current >= opened.recordCount) {
      faults.add("Freiliste: " + source + " verweist auf " + what + " " + num(current) +
                 " au\xDF" "erhalb der Datei");
      break;
    }
    // With the links 5, 7, 5 the third step finds 5 marked already: the fault names 5 as the
    // record met twice and 7 as the one that links back to it.
    if ((*marks)[current] == 2) {
      faults.add("Freiliste: " + what + " " + num(current) + " kommt zweimal vor (Zyklus bei " +
                 source + ")");
      break;
    }
    (*marks)[current] = 2;
    ++length;
    std::uint8_t link[4];
    // The first four bytes of a free record hold the number of the next free one, -1 at the end of
    // the list.
    if (IoCode code = opened.file->readAt(static_cast<std::uint64_t>(current) * opened.recordSize,
                                          link, 4)) {
      faults.add(what + " " + num(current) + " nicht lesbar (" + ioErrorText(code) + ")");
      break;
    }
    from = current;
    current = loadInt32(link);
    // In a data record the same four bytes are the status, where 0 means in use. For pages a 0
    // gets no special treatment and is caught by the range test of the next pass.
    if (current == 0 && what == "Satz") {
      // A data record with status 0 is in use.
      faults.add("Freiliste: Satz " + num(from) + " ist belegt");
      break;
    }
  }
  // Compared after an early break too, so a broken list can yield this line in addition to the one
  // that names the break.
  if (length != opened.freeCount) {
    faults.add("Freiliste hat " + num(length) + " Eintr\xE4ge, der Dateikopf nennt " +
               num(opened.freeCount));
  }
}

struct Bound {
  bool present = false;
  IndexKey key;
  std::int32_t reference = 0;
};

// Where duplicates are allowed the reference decides between equal keys: the same key with
// references 5 and 9 gives -1. Where they are not, it gives 0, which the callers' strict tests
// report as a fault.
int compareItems(const IndexKey& a, std::int32_t aRef, const IndexKey& b, std::int32_t bRef,
                 bool duplicates) {
  const int c = compareKeys(a, b);
  if (c != 0 || !duplicates) return c;
  return aRef < bRef ? -1 : (aRef > bRef ? 1 : 0);
}

// A page still to be visited, with the items of the pages above it that its own items must lie
// strictly between. A bound that is not present leaves that side open, as on both sides of the
// root.
struct PendingPage {
  std::int32_t page;
  std::int32_t parent;  // 0 = from the header
  int level;            // 1 = root
  Bound low;
  Bound high;
};

// Walks the tree; returns the number of keys, -1 when a fault was found.
std::int64_t walkIndex(const std::string& name, int keyLength, bool duplicates,
                       std::vector<std::string>* out) {
  FaultList faults(name, out);
  // Tested first because the record size and the slot width below are computed from the key
  // length, and the slots are copied into a buffer of fixed size.
  if (keyLength < 1 || keyLength > IndexKey::kMaxLength) {
    faults.add("Schl\xFCssell\xE4nge " + num(keyLength) + " (h\xF6" "chstens 10)");
    faults.finish();
    return -1;
  }
  OpenedFile opened;
  const auto recordSize = static_cast<std::uint16_t>(pageRecordSize(keyLength));
  if (!openChecked(name, recordSize, faults, &opened)) {
    faults.finish();
    return -1;
  }
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(opened.recordCount), 0);
  checkFreeList(opened, "Seite", faults, &marks);

  std::int64_t keys = 0;
  int leafLevel = 0;
  std::vector<PendingPage> stack;
  // An empty tree is no fault: the walk is skipped, the key count stays 0, and the last loop then
  // expects every page to be on the free list.
  if (opened.rootPage != 0) stack.push_back({opened.rootPage, 0, 1, {}, {}});
  std::vector<std::uint8_t> raw(recordSize);
  std::uint8_t image[kPageBytes];
  // On disk a slot is only as wide as the file's key length needs: 13 bytes for keys of 4, which
  // with 80 slots fits the record size of 80 x 4 + 725 = 1045.
  const int slotBytes = keyLength + 9;
  while (!stack.empty()) {
    const PendingPage at = stack.back();
    stack.pop_back();
    const std::string source = at.parent == 0 ? "Dateikopf" : "Seite " + num(at.parent);
    const std::string here = "Seite " + num(at.page);
    if (at.page < 1 || at.page >= opened.recordCount) {
      faults.add(source + ": Verweis auf Seite " + num(at.page) + " au\xDF" "erhalb der Datei");
      continue;
    }
    // 0 = not met yet, 1 = reached through the tree, 2 = on the free list.
    std::uint8_t& mark = marks[static_cast<std::size_t>(at.page)];
    if (mark == 1) {
      faults.add(source + ": " + here + " wird mehrfach erreicht");
      continue;
    }
    // The page is still walked, so that faults below it are found too. Its mark becomes 1, and a
    // second link to it is then reported as reached twice.
    if (mark == 2) faults.add(source + ": " + here + " steht auch in der Freiliste");
    mark = 1;
    // The subtree is not followed any further. Pages that hang only below a skipped page keep mark
    // 0 and show up at the end as neither in the tree nor free.
    if (at.level > 4) {
      faults.add(here + ": der Baum ist tiefer als 4 Ebenen");
      continue;
    }
    if (IoCode code = opened.file->readAt(static_cast<std::uint64_t>(at.page) * recordSize,
                                          raw.data(), recordSize)) {
      faults.add(here + " nicht lesbar (" + ioErrorText(code) + ")");
      continue;
    }
    std::memcpy(image, raw.data(), kPageHeaderBytes);
    // IndexPageView expects slots of the fixed width kItemBytes, so each packed slot is spread out
    // to that width and the rest of it filled with zeros.
    for (int i = 1; i <= kMaxPageItems; ++i) {
      std::uint8_t* slot = image + kPageHeaderBytes + (i - 1) * kItemBytes;
      std::memset(slot, 0, kItemBytes);
      std::memcpy(slot, raw.data() + kPageHeaderBytes + (i - 1) * slotBytes,
                  static_cast<std::size_t>(slotBytes));
    }
    const IndexPageView node(image);
    const int count = node.count();
    // Must come before any item is read: a higher count would lead past the end of the image.
    if (count > kMaxPageItems) {
      faults.add(here + ": " + num(count) + " Eintr\xE4ge (h\xF6" "chstens 80)");
      continue;
    }
    if (at.level == 1 && count == 0) faults.add(here + ": die Wurzel hat keine Eintr\xE4ge");
    if (at.level > 1 && count < kIndexOrder) {
      faults.add(here + ": nur " + num(count) + " Eintr\xE4ge (mindestens 40)");
    }
    keys += count;

    // A key longer than the file allows cannot be compared reliably. The order tests of this page
    // are then skipped, and its children get no bounds.
    bool keysUsable = true;
    for (int i = 1; i <= count; ++i) {
      if (node.keyLength(i) > keyLength) {
        faults.add(here + ": Eintrag " + num(i) + " hat die Schl\xFCssell\xE4nge " +
                   num(node.keyLength(i)));
        keysUsable = false;
      }
    }
    if (keysUsable) {
      for (int i = 1; i < count; ++i) {
        if (compareItems(node.key(i), node.reference(i), node.key(i + 1), node.reference(i + 1),
                         duplicates) >= 0) {
          faults.add(here + ": Eintr\xE4ge " + num(i) + " und " + num(i + 1) +
                     " nicht aufsteigend");
        }
      }
      // Checking the first and the last item against the bounds is enough, since the loop above
      // has tested the order of those between.
      if (count > 0 && at.low.present &&
          compareItems(node.key(1), node.reference(1), at.low.key, at.low.reference,
                       duplicates) <= 0) {
        faults.add(here + ": Eintrag 1 liegt nicht \xFC" "ber dem Eintrag der Elternseite");
      }
      if (count > 0 && at.high.present &&
          compareItems(node.key(count), node.reference(count), at.high.key, at.high.reference,
                       duplicates) >= 0) {
        faults.add(here + ": Eintrag " + num(count) +
                   " liegt nicht unter dem Eintrag der Elternseite");
      }
    }

    // A page with n items has n + 1 links, number 0 being the one left of the first item. None set
    // makes it a leaf, all set an inner page.
    int children = 0;
    for (int i = 0; i <= count; ++i) {
      if (node.child(i) != 0) ++children;
    }
    if (children == 0) {
      // The first leaf reached sets the level that every later leaf is measured against.
      if (leafLevel == 0) leafLevel = at.level;
      if (at.level != leafLevel) {
        faults.add(here + ": Blatt auf Ebene " + num(at.level) + ", andere Bl\xE4tter auf Ebene " +
                   num(leafLevel));
      }
      continue;
    }
    if (children != count + 1) {
      faults.add(here + ": teils Blatt, teils innere Seite");
    }
    // Pushed from right to left, so that the stack hands the children out from left to right. The
    // links that are set are followed even on a page reported as mixed.
    for (int i = count; i >= 0; --i) {
      const std::int32_t child = node.child(i);
      if (child == 0) continue;
      // The child takes over its parent's bounds and narrows them by the items beside its link.
      // Under a root with the keys 10 and 20, child 0 must stay below 10, child 1 between 10 and
      // 20, and child 2 above 20.
      PendingPage next{child, at.page, at.level + 1, at.low, at.high};
      if (i > 0) next.low = Bound{true, node.key(i), node.reference(i)};
      if (i < count) next.high = Bound{true, node.key(i + 1), node.reference(i + 1)};
      if (!keysUsable) next.low = next.high = Bound{};
      stack.push_back(next);
    }
  }
  // Needs the marks of both the free list and the finished walk; page 0 is the header and is left
  // out.
  for (std::int32_t page = 1; page < opened.recordCount; ++page) {
    if (marks[static_cast<std::size_t>(page)] == 0) {
      faults.add("Seite " + num(page) + " ist weder im Baum noch frei");
    }
  }
  const bool sound = faults.count() == 0;
  faults.finish();
  return sound ? keys : -1;
}

}  // namespace

bool checkRecordFile(const std::string& name, std::uint16_t recordSize,
                     std::vector<std::string>* faults) {
  const std::size_t before = faults->size();
  FaultList list(name, faults);
  OpenedFile opened;
  // Without a usable header there is no record count to size the marks by and no list to follow,
  // so only the header's fault is reported.
  if (openChecked(name, recordSize, list, &opened)) {
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(opened.recordCount), 0);
    checkFreeList(opened, "Satz", list, &marks);
  }
  list.finish();
  return faults->size() == before;
}

bool checkIndexFile(const std::string& name, int keyLength, bool duplicatesAllowed,
                    std::vector<std::string>* faults) {
  const std::size_t before = faults->size();
  walkIndex(name, keyLength, duplicatesAllowed, faults);
  return faults->size() == before;
}

// Equal keys are accepted here whatever the index allows, and the fault texts are thrown away: the
// caller learns only the number or -1.
std::int64_t countIndexKeys(const std::string& name, int keyLength) {
  std::vector<std::string> faults;
  return walkIndex(name, keyLength, true, &faults);
}

bool checkAppointmentRecords(const std::string& name, std::vector<std::string>* faults) {
  const std::size_t slash = name.rfind('/');
  FaultList list(slash == std::string::npos ? name : name.substr(slash + 1), faults);
  RecordFile file(RecordFileKind::data);
  if (file.openReadOnly(name, AppointmentRecord::kSize) != kIoOk) {
    list.add("Datei nicht lesbar");
    return false;
  }
  constexpr std::int32_t kPerRead = 480;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kPerRead) * AppointmentRecord::kSize);
  int bad = 0;
  // Reads in blocks to save calls. With a recordCount of 1000 the blocks start at 1, 481 and 961,
  // and the last one holds 39 records.
  for (std::int32_t first = 1; first < file.recordCount();) {
    const std::int32_t n = std::min(kPerRead, file.recordCount() - first);
    if (file.readRecords(first, n, buffer.data()) != kIoOk) {
      list.add("nicht lesbar ab Satz " + num(first));
      file.abandon();
      return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
      AppointmentRecord record;
      record.read(buffer.data() + static_cast<std::size_t>(i) * AppointmentRecord::kSize);
      // Free records are passed over, as their bytes need not hold a valid date. A block of zeros
      // has status 0, so it counts as in use and goes on to the date test.
      if (record.status != 0) continue;
      if (record.date >= kFirstDayNumber && record.date <= kLastDayNumber) continue;
      ++bad;
      list.add("Satz " + num(first + i) + ": Datum au\xDF" "erhalb des Kalenders (besch\xE4" "digt)");
    }
    first += n;
  }
  list.finish();
  file.abandon();
  return bad == 0;
}
