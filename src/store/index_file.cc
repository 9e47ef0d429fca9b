// The B-tree of an index file: searching, stepping, inserting with splits
// and removing with borrowing and merging, over the shared page cache.
//
// insertKey and removeKey work in two phases: first every page the change
// will touch is read (and every new page allocated), then the pages are
// changed in the cache without any file step in between. A file step that
// fails therefore leaves the tree as it was.
#include "store/index_file.h"

#include <cstring>

#include "common/prompts.h"

namespace {

// Lower bound for pages below the root. The root may hold fewer, down to a single item, which is
// why the checks below treat it apart.
constexpr int kMinItems = kIndexOrder;  // 40

// Item i of `page` against `item`, in the order of items.
int compareWithItem(const IndexPageView& page, int i, const IndexItem& item, bool duplicates) {
  const int c = compareKeyBytes(page.keyBytes(i), page.keyLength(i), item.key() + 1, item.key()[0]);
  if (c != 0 || !duplicates) return c;
  const std::int32_t a = page.reference(i);
  const std::int32_t b = item.reference();
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

bool IndexFile::PageBounds::enclose(const IndexPageView& page, bool duplicates) const {
  const int count = page.count();
  if (count < 1) return true;
  return (!hasLower || compareWithItem(page, 1, lower, duplicates) > 0) &&
         (!hasUpper || compareWithItem(page, count, upper, duplicates) < 0);
}

void IndexFile::PageBounds::narrow(const IndexPageView& page, int index) {
  if (index >= 1 && index <= page.count()) {
    lower = page.get(index);
    hasLower = true;
  }
  if (index + 1 <= page.count()) {
    upper = page.get(index + 1);
    hasUpper = true;
  }
}

// A close that fails here is not reported. The cache is still emptied of this file's pages, since
// its entries are found by the address of this object, and only then is the file given up.
IndexFile::~IndexFile() {
  if (file_.isOpen()) close();
  cache_.dropAll(this);
  file_.abandon();
}

// Marks the error as found by the tree code itself. `run` offers a retry only when this mark is
// set; a code that a file step returned goes to the caller without another question.
IoCode IndexFile::damaged() {
  damageSeen_ = true;
  return kIoDamagedFile;
}

// Wraps every public tree operation: it resets the status, runs the operation and repeats it as
// long as damage is found and the user answers retry. The operation sets `keyFound` itself; a
// failure overrides it with false. An operation must therefore be fit to run again from the start.
template <typename Operation>
IoCode IndexFile::run(bool changesTree, Operation operation) {
  EngineStatus& status = file_.status();
  // The current position is kept because a failed search or step may have half rebuilt the path.
  // It is put back before a retry and before the error is returned, so that the caller still
  // stands on the same entry.
  const int savedDepth = depth_;
  PathEntry savedPath[kMaxDepth];
  std::memcpy(savedPath, path_, sizeof path_);
  for (;;) {
    status.begin();
    damageSeen_ = false;
    if (!file_.isOpen()) {
      status.keyFound = false;
      return status.end(kIoBadHandle);
    }
    const IoCode code = operation();
    // Inserting and removing shift items and may split or merge pages, so the stored path no
    // longer fits. Depth 0 means no position: the next step forward yields the first entry, the
    // next step back the last.
    if (changesTree) depth_ = 0;
    if (code == kIoOk) return status.end(kIoOk);
    if (!changesTree) {
      depth_ = savedDepth;
      std::memcpy(path_, savedPath, sizeof path_);
    }
    status.keyFound = false;
    if (!damageSeen_ || !askOnDamage_ || askIoRetry(code, name()) != answerRetry) {
      return status.end(code);
    }
  }
}

IoCode IndexFile::create(const std::string& name, int keyLength, bool duplicatesAllowed) {
  EngineStatus& status = file_.status();
  // The same object can be used for one file after another. If the old file cannot be closed it
  // stays open, and the new one is not touched.
  if (file_.isOpen() && close() != kIoOk) return status.ioError;
  cache_.dropAll(this);
  if (keyLength < 1 || keyLength > IndexKey::kMaxLength) {
    status.begin();
    status.keyFound = false;
    return status.end(retryStep(name, [] { return kIoKeyTooLong; }));
  }
  if (IoCode code = file_.create(name, static_cast<std::uint16_t>(pageRecordSize(keyLength)))) {
    status.keyFound = false;
    return code;
  }
  keyLength_ = keyLength;
  duplicatesAllowed_ = duplicatesAllowed;
  // Root 0 stands for an empty tree. The first insert allocates the root page.
  currentRoot_ = 0;
  depth_ = 0;
  pendingFrees_.clear();
  status.keyFound = true;
  return kIoOk;
}

// The members describing the tree are set only after the file is open and its root number has been
// checked. A damaged root leads back to the top of the loop on retry, so the file is opened and
// its header read afresh.
IoCode IndexFile::open(const std::string& name, int keyLength, bool duplicatesAllowed,
                       bool readOnly) {
  EngineStatus& status = file_.status();
  if (file_.isOpen() && close() != kIoOk) return status.ioError;
  cache_.dropAll(this);
  status.keyFound = false;
  if (keyLength < 1 || keyLength > IndexKey::kMaxLength) {
    status.begin();
    return status.end(retryStep(name, [] { return kIoKeyTooLong; }));
  }
  for (;;) {
    const auto recordSize = static_cast<std::uint16_t>(pageRecordSize(keyLength));
    if (IoCode code = readOnly ? file_.openReadOnly(name, recordSize)
                               : file_.open(name, recordSize)) {
      return code;
    }
    const std::int32_t root = file_.rootPage();
    // Page numbers start at 1. With a record count of 5, roots 1 to 4 are accepted, and 0 for an
    // empty tree.
    if (root == 0 || (root >= 1 && root < file_.recordCount())) break;
    // A root outside the file: leave the file as it lies.
    file_.abandon();
    if (!askOnDamage_ || askIoRetry(kIoDamagedFile, name) != answerRetry) {
      status.begin();
      return status.end(kIoDamagedFile);
    }
  }
  keyLength_ = keyLength;
  duplicatesAllowed_ = duplicatesAllowed;
  currentRoot_ = file_.rootPage();
  depth_ = 0;
  pendingFrees_.clear();
  status.keyFound = true;
  return kIoOk;
}

// Order matters: unlinked pages are freed first, then the changed pages go out, and only then does
// the file learn the new root. An error at any of these steps returns early with the file still
// open, so that closing can be repeated.
IoCode IndexFile::close() {
  EngineStatus& status = file_.status();
  status.begin();
  if (!file_.isOpen()) return status.end(kIoOk);
  if (IoCode code = freePendingPages()) return status.end(code);
  if (IoCode code = cache_.flush(this)) return status.end(code);
  file_.setRootPage(currentRoot_);
  if (IoCode code = file_.close()) return code;
  depth_ = 0;
  return status.end(kIoOk);
}

// Follows the same order as `close`, but the file stays open and the current position is kept.
IoCode IndexFile::writeThrough() {
  EngineStatus& status = file_.status();
  status.begin();
  if (!file_.isOpen()) return status.end(kIoOk);
  if (IoCode code = freePendingPages()) return status.end(code);
  if (IoCode code = cache_.writeBackAll(this)) return status.end(code);
  file_.setRootPage(currentRoot_);
  return file_.writeHeaderNow();
}

// Page images ------------------------------------------------------------

IoCode IndexFile::readPage(std::int32_t page, std::uint8_t* image) {
  // Brings a page into the layout used in the cache, where every item takes `kItemBytes` whatever
  // the key length, and checks it before other code relies on it. Counts, child numbers and key
  // lengths are used as indexes and sizes later without further tests.
  if (page < 1 || page >= file_.recordCount()) return damaged();
  const int slotBytes = keyLength_ + 9;
  if (IoCode code = file_.readRecord(page, image)) return code;
  if (keyLength_ < IndexKey::kMaxLength) {
    // Unpack from the top down, so that no item is overwritten before it
    // has moved.
    for (int i = kMaxPageItems; i >= 1; --i) {
      std::uint8_t* to = image + kPageHeaderBytes + (i - 1) * kItemBytes;
      const std::uint8_t* from = image + kPageHeaderBytes + (i - 1) * slotBytes;
      // For item 2 and up, the old and the new place of one item can overlap, hence memmove. The
      // bytes behind a short key are zeroed, as they may still hold parts of other items.
      std::memmove(to, from, static_cast<std::size_t>(slotBytes));
      std::memset(to + slotBytes, 0, static_cast<std::size_t>(kItemBytes - slotBytes));
    }
  }
  const IndexPageView view(image);
  const int count = view.count();
  if (count > kMaxPageItems) return damaged();
  // Pages on disk are whole: a root without items, or a page below it with
  // fewer than 40, is a zeroed or foreign page.
  if (page == currentRoot_ ? count == 0 : count < kMinItems) return damaged();
  const std::int32_t pages = file_.recordCount();
  for (int i = 0; i <= count; ++i) {
    const std::int32_t child = view.child(i);
    // Child 0 means there is no page below. A page naming itself is caught here; longer circles of
    // links are stopped by the depth limit of the descents.
    if (child != 0 && (child < 1 || child >= pages || child == page)) return damaged();
    if (i > 0 && view.keyLength(i) > keyLength_) return damaged();
  }
  return kIoOk;
}

// The reverse of the unpacking in `readPage`. All 80 slots are copied, whatever the count. Since
// `out` is a separate buffer, the order of the items does not matter.
void IndexFile::packPage(const std::uint8_t* image, std::uint8_t* out) const {
  const int slotBytes = keyLength_ + 9;
  std::memcpy(out, image, kPageHeaderBytes);
  for (int i = 1; i <= kMaxPageItems; ++i) {
    std::memcpy(out + kPageHeaderBytes + (i - 1) * slotBytes,
                image + kPageHeaderBytes + (i - 1) * kItemBytes, static_cast<std::size_t>(slotBytes));
  }
}

// Packing goes through `packBuffer_` because the image belongs to the cache and must keep its wide
// layout. With keys of full length both layouts are the same and no copy is needed.
IoCode IndexFile::writePage(std::int32_t page, const std::uint8_t* image) {
  if (keyLength_ == IndexKey::kMaxLength) return file_.writeRecord(page, image);
  packPage(image, packBuffer_);
  return file_.writeRecord(page, packBuffer_);
}

IoCode IndexFile::allocatePage(std::int32_t* page) { return file_.allocate(page); }

IoCode IndexFile::fetch(std::int32_t page, int* buffer, int hint) {
  return cache_.fetch(this, page, buffer, hint);
}

// An entry leaves the queue only after its page has been freed. On an error that page and those
// behind it stay queued for the next insert, removal, write-through or close.
IoCode IndexFile::freePendingPages() {
  while (!pendingFrees_.empty()) {
    if (IoCode code = file_.freeRecord(pendingFrees_.front())) return code;
    pendingFrees_.erase(pendingFrees_.begin());
  }
  return kIoOk;
}

// Searching and stepping -------------------------------------------------

int IndexFile::search(const IndexPageView& page, const IndexKey& key, std::int32_t reference,
                      bool* equal) const {
  int left = 1;
  int right = page.count();
  int middle = 0;
  // Keys arriving in ascending order (rebuilding, packing, a planning run
  // appending day after day) land behind the last item: one comparison
  // settles that, and the binary search below gives the same answer.
  if (right > 0) {
    int c = compareKeyBytes(key.bytes, key.length, page.keyBytes(right), page.keyLength(right));
    if (c == 0 && duplicatesAllowed_) {
      const std::int32_t stored = page.reference(right);
      c = reference < stored ? -1 : (reference > stored ? 1 : 0);
    }
    if (c > 0) {
      *equal = false;
      return right;
    }
  }
  while (left <= right) {
    middle = (left + right) / 2;
    int c = compareKeyBytes(key.bytes, key.length, page.keyBytes(middle), page.keyLength(middle));
    if (c == 0 && duplicatesAllowed_) {
      const std::int32_t stored = page.reference(middle);
      c = reference < stored ? -1 : (reference > stored ? 1 : 0);
    }
    // A match moves both bounds and leaves them 2 apart; a miss leaves them 1 apart. With keys A,
    // C, E, looking for C ends at left 3, right 1 and returns 2; looking for D ends at left 3,
    // right 2 and returns 2 as well, with `equal` false.
    if (c <= 0) right = middle - 1;
    if (c >= 0) left = middle + 1;
  }
  *equal = left - right > 1;
  return *equal ? middle : right;
}

IoCode IndexFile::doFindExact(const IndexKey& key, std::int32_t* reference, bool* found) {
  *found = false;
  depth_ = 0;
  std::int32_t page = currentRoot_;
  PageBounds bounds;
  while (page != 0) {
    if (depth_ == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    if (!bounds.enclose(node, duplicatesAllowed_)) return damaged();
    bool equal = false;
    const int at = search(node, key, 0, &equal);
    path_[depth_++] = {page, at, buffer};
    bounds.narrow(node, at);
    if (equal) {
      *reference = node.reference(at);
      *found = true;
      return kIoOk;
    }
    page = node.child(at);
  }
  if (depth_ > 0) {
    while (depth_ > 1 && path_[depth_ - 1].index == 0) --depth_;
    if (path_[depth_ - 1].index == 0) depth_ = 0;
  }
  return kIoOk;
}

IoCode IndexFile::findExact(const IndexKey& key, std::int32_t* reference) {
  // Stored keys have at most `keyLength_` bytes, so the search key is shortened in the same way
  // before comparing.
  const IndexKey cut = key.cut(keyLength_);
  return run(false, [&] {
    bool found = false;
    const IoCode code = doFindExact(cut, reference, &found);
    file_.status().keyFound = found;
    return code;
  });
}

// Relies on where `doFindExact` leaves the path after a miss. Past the last key the step finds
// nothing, and `keyFound` is false.
IoCode IndexFile::seekFirstNotBelow(const IndexKey& key, IndexEntry* found) {
  const IndexKey cut = key.cut(keyLength_);
  return run(false, [&]() -> IoCode {
    bool exact = false;
    std::int32_t reference = 0;
    if (IoCode code = doFindExact(cut, &reference, &exact)) return code;
    if (!exact) return doStepForward(found);
    found->key = cut;
    found->reference = reference;
    file_.status().keyFound = true;
    return kIoOk;
  });
}

IoCode IndexFile::doStepForward(IndexEntry* found) {
  std::int32_t page = currentRoot_;
  if (depth_ > 0) {
    PathEntry& top = path_[depth_ - 1];
    if (IoCode code = fetch(top.page, &top.buffer, top.buffer)) return code;
    const IndexPageView node = view(top.buffer);
    page = top.index <= node.count() ? node.child(top.index) : 0;
  }
  PageBounds bounds;
  if (page != 0) {
    if (IoCode code = boundsBelow(&bounds)) return code;
  }
  while (page != 0) {
    if (depth_ == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    if (!bounds.enclose(node, duplicatesAllowed_)) return damaged();
    path_[depth_++] = {page, 0, buffer};
    bounds.narrow(node, 0);
    page = node.child(0);
  }
  // The pages this step leaves at their last item, checked once the item
  // that follows them is known.
  std::int32_t left[kMaxDepth] = {};
  int leftCount = 0;
  while (depth_ > 0) {
    PathEntry& top = path_[depth_ - 1];
    if (IoCode code = fetch(top.page, &top.buffer, top.buffer)) return code;
    const IndexPageView node = view(top.buffer);
    if (top.index < node.count()) {
      ++top.index;
      found->key = node.key(top.index);
      found->reference = node.reference(top.index);
      for (int i = 0; i < leftCount; ++i) {
        if (IoCode code = checkBehindLast(left[i], found)) return code;
      }
      file_.status().keyFound = true;
      return kIoOk;
    }
    left[leftCount++] = top.page;
    if (depth_ == 1) break;
    --depth_;
  }
  depth_ = 0;
  for (int i = 0; i < leftCount; ++i) {
    if (IoCode code = checkBehindLast(left[i], nullptr)) return code;
  }
  file_.status().keyFound = false;
  return kIoOk;
}

IoCode IndexFile::doStepBack(IndexEntry* found) {
  std::int32_t page = currentRoot_;
  // The item the step comes from: every page entered below follows it
  // in the tree's order, and its last item comes just before it.
  IndexEntry from;
  bool hasFrom = false;
  if (depth_ > 0) {
    PathEntry& top = path_[depth_ - 1];
    if (IoCode code = fetch(top.page, &top.buffer, top.buffer)) return code;
    const IndexPageView node = view(top.buffer);
    if (top.index > node.count()) top.index = node.count() + 1;
    if (top.index >= 1 && top.index <= node.count()) {
      from.key = node.key(top.index);
      from.reference = node.reference(top.index);
      hasFrom = true;
    }
    if (top.index > 0) {
      --top.index;
      page = node.child(top.index);
    } else {
      page = 0;
    }
  }
  PageBounds bounds;
  if (page != 0) {
    if (IoCode code = boundsBelow(&bounds)) return code;
  }
  while (page != 0) {
    if (depth_ == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    if (!bounds.enclose(node, duplicatesAllowed_)) return damaged();
    path_[depth_++] = {page, node.count(), buffer};
    bounds.narrow(node, node.count());
    const std::int32_t entered = page;
    page = node.child(node.count());
    if (IoCode code = checkBehindLast(entered, hasFrom ? &from : nullptr)) return code;
  }
  while (depth_ > 1 && path_[depth_ - 1].index == 0) --depth_;
  if (depth_ > 0 && path_[depth_ - 1].index > 0) {
    PathEntry& top = path_[depth_ - 1];
    if (IoCode code = fetch(top.page, &top.buffer, top.buffer)) return code;
    const IndexPageView node = view(top.buffer);
    found->key = node.key(top.index);
    found->reference = node.reference(top.index);
    file_.status().keyFound = true;
    return kIoOk;
  }
  depth_ = 0;
  file_.status().keyFound = false;
  return kIoOk;
}

namespace {

// The order of items: by key, then (with duplicates) by reference.
int compareItems(const IndexEntry& a, const IndexEntry& b, bool duplicates) {
  const int c = compareKeyBytes(a.key.bytes, a.key.length, b.key.bytes, b.key.length);
  if (c != 0 || !duplicates) return c;
  return a.reference < b.reference ? -1 : (a.reference > b.reference ? 1 : 0);
}

}  // namespace

IoCode IndexFile::checkBehindLast(std::int32_t page, const IndexEntry* next) {
  if (!storedKeyTest_) return kIoOk;
  int buffer = 0;
  if (IoCode code = fetch(page, &buffer)) return code;
  const IndexPageView node = view(buffer);
  const int count = node.count();
  if (count < 1 || count >= kMaxPageItems) return kIoOk;
  // The slot behind the last item is not significant in a sound page: it
  // holds zeros or an item that moved elsewhere, never one between the
  // last item and `next`. A key of the records there is one the page lost
  // when its count went bad.
  IndexEntry behind;
  behind.key = node.key(count + 1);
  behind.reference = node.reference(count + 1);
  if (behind.key.length != keyLength_ || behind.reference < 1) return kIoOk;
  IndexEntry last;
  last.key = node.key(count);
  last.reference = node.reference(count);
  if (compareItems(last, behind, duplicatesAllowed_) >= 0) return kIoOk;
  if (next && compareItems(behind, *next, duplicatesAllowed_) >= 0) return kIoOk;
  const bool leaf = node.isLeaf();
  const std::int32_t lastChild = node.child(count);
  if (!storedKeyTest_(behind)) return kIoOk;
  if (leaf) return damaged();
  // Above the leaves an item that went down into the last child (a merge)
  // stays behind as a copy; it is then found below.
  bool holds = false;
  if (IoCode code = subtreeHolds(lastChild, behind, &holds)) return code;
  return holds ? kIoOk : damaged();
}

IoCode IndexFile::boundsBelow(PageBounds* bounds) {
  // From the top of the path upwards: the nearest item to the left of the
  // child followed at each level, and the nearest one to its right.
  for (int level = depth_ - 1; level >= 0 && !(bounds->hasLower && bounds->hasUpper); --level) {
    PathEntry& entry = path_[level];
    if (IoCode code = fetch(entry.page, &entry.buffer, entry.buffer)) return code;
    const IndexPageView node = view(entry.buffer);
    if (!bounds->hasLower && entry.index >= 1 && entry.index <= node.count()) {
      bounds->lower = node.get(entry.index);
      bounds->hasLower = true;
    }
    if (!bounds->hasUpper && entry.index + 1 <= node.count()) {
      bounds->upper = node.get(entry.index + 1);
      bounds->hasUpper = true;
    }
  }
  return kIoOk;
}

IoCode IndexFile::subtreeHolds(std::int32_t page, const IndexEntry& entry, bool* holds) {
  *holds = false;
  for (int level = 0; page != 0; ++level) {
    if (level == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    bool equal = false;
    const int at = search(node, entry.key, entry.reference, &equal);
    if (equal) {
      *holds = true;
      return kIoOk;
    }
    page = node.child(at);
  }
  return kIoOk;
}

IoCode IndexFile::stepForward(IndexEntry* found) {
  return run(false, [&] { return doStepForward(found); });
}

IoCode IndexFile::stepBack(IndexEntry* found) {
  return run(false, [&] { return doStepBack(found); });
}

// Inserting --------------------------------------------------------------

IoCode IndexFile::insertKey(std::int32_t reference, const IndexKey& key) {
  const IndexKey cut = key.cut(keyLength_);
  const IoCode code = run(true, [&] { return doInsert(reference, cut); });
  // `keyFound` is false when the entry was already there, and then the count must not grow. A
  // negative count is left as it is.
  if (code == kIoOk && keyFound() && file_.keyCount() >= 0) {
    file_.setKeyCount(file_.keyCount() + 1);
  }
  return code;
}

// Walks down to the leaf, reserves a page for each split, then carries the new item upward until a
// page has room. `keyFound` ends up true for an inserted entry and false for one that already
// exists, which changes nothing.
IoCode IndexFile::doInsert(std::int32_t reference, const IndexKey& key) {
  file_.status().keyFound = true;
  if (IoCode code = freePendingPages()) return code;

  // Read the path down to the leaf.
  struct Level {
    std::int32_t page;
    int after;  // the new item goes after this item
    int buffer;
  };
  Level levels[kMaxDepth];
  int depth = 0;
  for (std::int32_t page = currentRoot_; page != 0;) {
    if (depth == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    bool equal = false;
    const int at = search(node, key, reference, &equal);
    if (equal) {
      file_.status().keyFound = false;
      return kIoOk;
    }
    levels[depth++] = {page, at, buffer};
    page = node.child(at);
  }

  // Every full page from the leaf upward splits; if all do, a new root
  // follows. Take the new pages now, before any page changes.
  int splits = 0;
  // With three levels of which the leaf and the page above are full, this gives 2 splits and 2 new
  // pages. If the root is full too, it gives 3 splits and 4 pages. An empty tree has no levels, so
  // it takes 0 splits and one page, its first root.
  while (splits < depth && view(levels[depth - 1 - splits].buffer).count() >= kMaxPageItems) {
    ++splits;
  }
  const bool growsRoot = splits == depth;
  if (growsRoot && depth == kMaxDepth) return damaged();
  const int needed = splits + (growsRoot ? 1 : 0);
  std::int32_t newPages[kMaxDepth + 1];
  int newBuffers[kMaxDepth + 1];
  const RecordFile::AllocationState before = file_.allocationState();
  for (int i = 0; i < needed; ++i) {
    if (IoCode code = cache_.newPage(this, &newPages[i], &newBuffers[i])) {
      // Pages already taken for this insert are given back and the allocation state is reset, so a
      // failed insert leaves no unused pages behind.
      for (int j = 0; j < i; ++j) cache_.release(newBuffers[j]);
      file_.restoreAllocationState(before);
      return code;
    }
  }

  IndexItem item;
  item.setReference(reference);
  item.setChild(0);
  item.setKey(key);
  int used = 0;
  for (int level = depth - 1; level >= 0; --level) {
    const Level& at = levels[level];
    IndexPageView node = view(at.buffer);
    const int count = node.count();
    const int r = at.after;
    cache_.markDirty(at.buffer);
    if (count < kMaxPageItems) {
      // The items after position r move up one slot before the new one is put in; the other way
      // round, item r + 1 would be lost.
      node.copyItems(r + 2, node, r + 1, count - r);
      node.put(r + 1, item);
      node.setCount(count + 1);
      return kIoOk;
    }
    // Split: the page keeps 40 items, the new page Q takes 40, and the
    // middle item goes up with Q as its child.
    const std::int32_t qPage = newPages[used];
    const int qBuffer = newBuffers[used++];
    IndexPageView q = view(qBuffer);
    IndexItem middle;
    // The 80 old items and the new one make 81: 40 stay, one goes up, 40 go to Q. At r = 40 the
    // new item is itself the middle one, and Q takes items 41 to 80.
    if (r <= kIndexOrder) {
      if (r == kIndexOrder) {
        middle = item;
      } else {
        // Item 40 must be read before the shift overwrites its slot. For r = 10, items 11 to 39
        // move to 12 to 40 and the new item becomes 11.
        middle = node.get(kIndexOrder);
        node.copyItems(r + 2, node, r + 1, kIndexOrder - 1 - r);
        node.put(r + 1, item);
      }
      q.copyItems(1, node, kIndexOrder + 1, kIndexOrder);
    } else {
      // Here the new item belongs in Q. For r = 50, rq is 10: items 42 to 50 fill Q's slots 1 to
      // 9, the new item takes slot 10, and items 51 to 80 follow in 11 to 40.
      middle = node.get(kIndexOrder + 1);
      const int rq = r - kIndexOrder;
      q.copyItems(1, node, kIndexOrder + 2, rq - 1);
      q.put(rq, item);
      q.copyItems(rq + 1, node, kIndexOrder + 1 + rq, kIndexOrder - rq);
    }
    node.setCount(kIndexOrder);
    q.setCount(kIndexOrder);
    // The keys below the middle item's child lie between that item and Q's first one, so the child
    // becomes Q's leftmost. It has to be handed over before the middle item's link is pointed at
    // Q.
    q.setChild(0, middle.child());
    middle.setChild(qPage);
    cache_.markDirty(qBuffer);
    item = middle;
  }
  // The growth reached the top: a new root with the one item handed up.
  IndexPageView root = view(newBuffers[used]);
  root.setCount(1);
  // The old root keeps the lower half and becomes the leftmost child. In an empty tree this stores
  // 0, and the new root is a leaf.
  root.setChild(0, currentRoot_);
  root.put(1, item);
  cache_.markDirty(newBuffers[used]);
  currentRoot_ = newPages[used];
  return kIoOk;
}

// Removing ---------------------------------------------------------------

IoCode IndexFile::removeKey(std::int32_t reference, const IndexKey& key) {
  const IndexKey cut = key.cut(keyLength_);
  bool removed = false;
  const IoCode code = run(true, [&] {
    const IoCode done = doRemove(reference, cut);
    // A key taken out whose emptied page could not be freed is gone all
    // the same.
    removed = keyFound() && (done == kIoOk || !pendingFrees_.empty());
    return done;
  });
  // The count is lowered only from above 0, so neither zero nor a negative count changes.
  if (removed && file_.keyCount() > 0) file_.setKeyCount(file_.keyCount() - 1);
  return code;
}

// Finds the item, reads every neighbour that a repair could need, and then changes cached pages
// only. An item in an inner page is replaced by its predecessor, so that the loss always occurs in
// a leaf; from there, underflow is repaired upward.
IoCode IndexFile::doRemove(std::int32_t reference, const IndexKey& key) {
  file_.status().keyFound = true;
  if (IoCode code = freePendingPages()) return code;

  // The path to the item, and on from an inner page to the in-order
  // predecessor's leaf. `child` is the position whose child page the path
  // follows, which is where an underflow below is repaired.
  struct Level {
    std::int32_t page;
    int child;
    int buffer;
    int sibling;  // buffer of the neighbour used to repair this page, or -1
    std::int32_t siblingPage;
  };
  Level levels[kMaxDepth];
  int depth = 0;
  int matchLevel = -1;
  int matchItem = 0;
  for (std::int32_t page = currentRoot_; page != 0;) {
    if (depth == kMaxDepth) return damaged();
    int buffer = 0;
    if (IoCode code = fetch(page, &buffer)) return code;
    const IndexPageView node = view(buffer);
    // Once the match is found in an inner page, the path keeps to the last child of each page. The
    // last item of the leaf it reaches is the largest entry below the match.
    if (matchLevel >= 0) {
      levels[depth++] = {page, node.count(), buffer, -1, 0};
      page = node.child(node.count());
      continue;
    }
    bool equal = false;
    const int at = search(node, key, reference, &equal);
    if (!equal) {
      levels[depth++] = {page, at, buffer, -1, 0};
      page = node.child(at);
      continue;
    }
    matchLevel = depth;
    matchItem = at;
    if (node.isLeaf()) {
      levels[depth++] = {page, at, buffer, -1, 0};
      break;
    }
    // The predecessor lies in the subtree to the left of the match, which hangs on item `at` - 1,
    // or on the leftmost child if the match is item 1.
    levels[depth++] = {page, at - 1, buffer, -1, 0};
    page = node.child(at - 1);
  }
  if (matchLevel < 0) {
    file_.status().keyFound = false;
    return kIoOk;
  }
  if (view(levels[depth - 1].buffer).count() == 0) return damaged();

  // Read the neighbour of every page below the root that may underflow.
  for (int i = 1; i < depth; ++i) {
    // A page loses at most one item to a removal or to a merge below it, so one with 41 or more
    // stays at 40 or above and needs no neighbour.
    if (view(levels[i].buffer).count() > kMinItems) continue;
    const IndexPageView parent = view(levels[i - 1].buffer);
    const int r = levels[i - 1].child;
    if (parent.count() == 0) return damaged();
    // The right neighbour is preferred; only the last child uses the left one. The repair below
    // makes the same choice from the same position.
    const std::int32_t sibling = r < parent.count() ? parent.child(r + 1) : parent.child(r - 1);
    if (sibling == 0) return damaged();
    // In a valid tree a neighbour is neither on the path nor used at another level. If it were,
    // two repairs would change the same page.
    for (int j = 0; j < depth; ++j) {
      if (levels[j].page == sibling || levels[j].siblingPage == sibling) return damaged();
    }
    if (IoCode code = fetch(sibling, &levels[i].sibling)) return code;
    levels[i].siblingPage = sibling;
    // A leaf among inner pages, or the reverse, would mix levels.
    if (view(levels[i].sibling).isLeaf() != view(levels[i].buffer).isLeaf()) return damaged();
  }
  for (int i = 1; i < depth; ++i) {
    // The neighbour reads may not have pushed a path page out of the cache.
    if (!cache_.holds(levels[i].buffer, this, levels[i].page)) return damaged();
    if (levels[i].sibling >= 0 && !cache_.holds(levels[i].sibling, this, levels[i].siblingPage)) {
      return damaged();
    }
  }

  // From here on only pages in the cache change.
  IndexPageView leaf = view(levels[depth - 1].buffer);
  cache_.markDirty(levels[depth - 1].buffer);
  if (matchLevel == depth - 1) {
    const int n = leaf.count();
    // Closes the gap: taking item 3 out of 50 moves items 4 to 50, 47 of them, down one slot.
    leaf.copyItems(matchItem, leaf, matchItem + 1, n - matchItem);
    leaf.setCount(n - 1);
  } else {
    IndexPageView match = view(levels[matchLevel].buffer);
    const int n = leaf.count();
    IndexItem predecessor = leaf.get(n);
    // The predecessor takes over the link of the item it replaces; otherwise the subtree to the
    // right of the match would be cut off.
    predecessor.setChild(match.child(matchItem));
    match.put(matchItem, predecessor);
    cache_.markDirty(levels[matchLevel].buffer);
    leaf.setCount(n - 1);
  }

  bool underflow = leaf.count() < kMinItems;
  // Each merge takes an item out of the parent, so the shortage may pass upward. The root is not
  // repaired here; it may run low and is handled after the loop.
  for (int i = depth - 1; i >= 1 && underflow; --i) {
    const Level& parentLevel = levels[i - 1];
    const Level& childLevel = levels[i];
    if (childLevel.sibling < 0) return damaged();  // cannot happen: counted above
    IndexPageView parent = view(parentLevel.buffer);
    IndexPageView u = view(childLevel.buffer);
    IndexPageView s = view(childLevel.sibling);
    const int r = parentLevel.child;
    const int parentCount = parent.count();
    const int uCount = u.count();
    const int sCount = s.count();
    cache_.markDirty(parentLevel.buffer);
    cache_.markDirty(childLevel.buffer);
    cache_.markDirty(childLevel.sibling);
    if (r < parentCount) {
      // Right neighbour S: its first item comes through the parent.
      const std::int32_t sPage = parent.child(r + 1);
      // Half of what S can spare. With 39 items in U and 50 in S, k is 5 and they end with 44 and
      // 45. With 41 in S, k is 1 and both have 40. With 40 in S, k is 0 and the pages merge into
      // 39 + 1 + 40 = 80 items, just a full page.
      const int k = (sCount - (kMinItems - 1)) / 2;
      IndexItem down = parent.get(r + 1);
      down.setChild(s.child(0));
      u.put(uCount + 1, down);
      if (k > 0) {
        // The parent's item fills one place, S's first k - 1 items follow it, and item k goes up
        // as the new separator. Its child becomes S's leftmost, since those keys lie below all
        // that remain in S.
        u.copyItems(uCount + 2, s, 1, k - 1);
        IndexItem up = s.get(k);
        s.setChild(0, up.child());
        up.setChild(sPage);
        parent.put(r + 1, up);
        s.copyItems(1, s, k + 1, sCount - k);
        s.setCount(sCount - k);
        u.setCount(uCount + k);
        underflow = false;
      } else {
        u.copyItems(uCount + 2, s, 1, sCount);
        u.setCount(uCount + 1 + sCount);
        // The separator has moved into U, so its slot in the parent is closed, and the link to S
        // goes with it.
        parent.copyItems(r + 1, parent, r + 2, parentCount - r - 1);
        parent.setCount(parentCount - 1);
        // The page is only queued: freeing it is a file step and must wait until the tree is whole
        // again.
        pendingFrees_.push_back(sPage);
        cache_.discard(childLevel.sibling);
        underflow = parent.count() < kMinItems;
      }
    } else {
      // U is the last child: its left neighbour S gives its last items.
      const std::int32_t uPage = childLevel.page;
      const int k = (sCount - (kMinItems - 1)) / 2;
      if (k > 0) {
        // U's items move up by k to make room in front. For 50 items in S and k = 5, the parent's
        // item goes to slot 5, S's items 47 to 50 to slots 1 to 4, and item 46 goes up.
        u.copyItems(k + 1, u, 1, uCount);
        IndexItem down = parent.get(r);
        down.setChild(u.child(0));
        u.put(k, down);
        u.copyItems(1, s, sCount + 2 - k, k - 1);
        IndexItem up = s.get(sCount + 1 - k);
        // U's old leftmost child was given to the item from the parent above, so it can be
        // replaced only now.
        u.setChild(0, up.child());
        up.setChild(uPage);
        parent.put(r, up);
        s.setCount(sCount - k);
        u.setCount(uCount + k);
        underflow = false;
      } else {
        IndexItem down = parent.get(r);
        down.setChild(u.child(0));
        // S holds the lower keys, so U is appended to it and U's page is given up. The separator
        // is the parent's last item, and lowering the count is enough to remove it.
        s.put(sCount + 1, down);
        s.copyItems(sCount + 2, u, 1, uCount);
        s.setCount(sCount + 1 + uCount);
        parent.setCount(parentCount - 1);
        pendingFrees_.push_back(uPage);
        cache_.discard(childLevel.buffer);
        underflow = parent.count() < kMinItems;
      }
    }
  }

  IndexPageView root = view(levels[0].buffer);
  // Either the last entry of a single leaf is gone, and child 0 leaves an empty tree, or the
  // root's last two children have merged and the remaining one becomes the root. The tree loses a
  // level in both cases.
  if (root.count() == 0) {
    pendingFrees_.push_back(levels[0].page);
    currentRoot_ = root.child(0);
    cache_.discard(levels[0].buffer);
  }
  // The tree is already complete here. An error only means that pages remain in the queue.
  return freePendingPages();
}
