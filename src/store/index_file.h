// A B-tree index file of order 40 over a record file: LUMODAT.IDX,
// LUMOABT.IDX and LUMOBER.IDX.
//
// Record 0 is the record-file header (store/record_file.h), whose rootPage
// names the root (0 = empty tree); every other record is a page
// (store/index_page.h) or a free record. Items ascend by (key, record
// reference); with duplicates allowed equal keys are ordered by reference,
// and the same key with the same reference is never stored twice. Pages
// live in the shared `PageCache` until they are replaced or flushed; the
// header's rootPage on disk is current only after `close`.
//
// Every file step asks the retry question itself (with the code and this
// file's name) and repeats while the user answers Yes; an error returned
// means the user declined, and callers must not ask again. A change that
// fails leaves the tree as it was: insertKey and removeKey do all their
// reads and allocations before they touch a page. (The one exception: when
// freeing a page emptied by removeKey fails, the key is gone but the page is
// freed only at the next change or at close; the call reports the error.)
// Pages and links read from disk are checked before use (item count at
// most 80, at least 1 in the root and 40 in every other page, child pages
// inside the file); a damaged page fails the operation with 1006.
// With a stored-key test (setStoredKeyTest), a step also fails with 1006
// when it leaves a page whose item count went bad to a lower value: the
// slot behind the page's last item then holds a key of LUMO.TER that lies
// between that item and the next one the step gives, which a sound tree
// cannot have (see checkBehindLast). Each page a search or a step enters
// must lie between the items above it that enclose it (PageBounds): a
// count gone bad to a higher value shows other pages' items at its end.
//
// The engine status (`status()`) is shared with the record file beneath and
// carries `keyFound`.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/index_key.h"
#include "store/index_page.h"
#include "store/page_cache.h"
#include "store/record_file.h"

// One item delivered by a search or a step.
struct IndexEntry {
  IndexKey key;
  std::int32_t reference = 0;
};

// The order of entries in an index: by key, equal keys by reference.
inline bool entryBefore(const IndexEntry& a, const IndexEntry& b) {
  const int order = compareKeys(a.key, b.key);
  return order < 0 || (order == 0 && a.reference < b.reference);
}

class IndexFile : private PageStore {
 public:
  // The most levels a path may have. A valid tree of order 40 needs more
  // than 4 levels only beyond 5,651,520 keys; a deeper descent means the
  // file is damaged (a page pointing back to an ancestor).
  static constexpr int kMaxDepth = 4;

  explicit IndexFile(PageCache& cache) : cache_(cache), file_(RecordFileKind::index) {}
  ~IndexFile() override;
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Creates (or empties) the file: header only, empty tree. 1002 for a key
  // length above 10.
  IoCode create(const std::string& name, int keyLength, bool duplicatesAllowed);
  // Opens an existing index: 1002 as above, 1004 when the stored record
  // size is not 80 x keyLength + 725, 1006 when the root lies outside the
  // file. Clears the position.
  // With `readOnly` nothing is ever written to the file.
  IoCode open(const std::string& name, int keyLength, bool duplicatesAllowed,
              bool readOnly = false);
  // Writes this index's pages back, then the header with the current root,
  // and closes. On failure the index stays open.
  IoCode close();
  bool isOpen() const { return file_.isOpen(); }

  // The reference of the item whose key (and, with duplicates allowed,
  // whose reference 0, which no stored item has) equals `key`; keyFound
  // tells whether there was one. The position is left just below the key.
  IoCode findExact(const IndexKey& key, std::int32_t* reference);
  // The first item whose key is not below `key`; keyFound false when there
  // is none. The position stays on that item.
  IoCode seekFirstNotBelow(const IndexKey& key, IndexEntry* found);
  // The item after (before) the position. Past the end keyFound is false
  // and the position is cleared, so the next step starts at the other end.
  IoCode stepForward(IndexEntry* found);
  IoCode stepBack(IndexEntry* found);

  // Inserts (reference, key). An item already present leaves the tree as it
  // is and sets keyFound false. Clears the position.
  IoCode insertKey(std::int32_t reference, const IndexKey& key);
  // Removes (reference, key); keyFound false when it is not there. Clears
  // the position.
  IoCode removeKey(std::int32_t reference, const IndexKey& key);
  // Fills an index that holds no key yet (just created) with the `count`
  // items `entryAt(0)` .. `entryAt(count - 1)`, which must ascend strictly
  // by (key, reference). The tree is written bottom-up, page after page in
  // a few large writes, instead of key by key through the cache; its pages
  // are filled to about three quarters, so that later inserts seldom split.
  // An index that already has keys takes the items by insertKey. After a
  // failed file step the index is incomplete and is to be created anew.
  IoCode fillSorted(std::size_t count, const std::function<IndexEntry(std::size_t)>& entryAt);

  // Forgets the position, so that the next step starts at an end.
  void clearPosition() { depth_ = 0; }
  // With false, a damaged page fails the operation with 1006 at once
  // instead of asking the retry question: for a caller that repairs the
  // index itself.
  void setAskOnDamage(bool ask) { askOnDamage_ = ask; }
  // Whether (key, reference) is held by the records the index belongs to:
  // the record is in use and carries that key. Set by an owner whose index
  // holds exactly its records' keys; the test answers false otherwise.
  using StoredKeyTest = std::function<bool(const IndexEntry&)>;
  void setStoredKeyTest(StoredKeyTest test) { storedKeyTest_ = std::move(test); }

  bool keyFound() const { return file_.status().keyFound; }
  const EngineStatus& status() const { return file_.status(); }
  const std::string& name() const { return file_.name(); }
  std::int32_t currentRoot() const { return currentRoot_; }
  // The number of keys; -1 when the file did not say (see RecordFile).
  std::int32_t keyCount() const { return file_.keyCount(); }
  // What the owner records in the header about which index this is (see
  // RecordFile::kindTag); set before create to have it written there.
  int kindTag() const { return file_.kindTag(); }
  void setKindTag(int tag) { file_.setKindTag(tag); }
  // Writes this index's changed pages and its header, keeping the pages in
  // the cache: the file on disk is then whole for a reader.
  IoCode writeThrough();
  int keyLength() const { return keyLength_; }
  bool duplicatesAllowed() const { return duplicatesAllowed_; }
  // The record file beneath (page count, free list).
  const RecordFile& recordFile() const { return file_; }

 private:
  struct PathEntry {
    std::int32_t page;
    int index;   // item index (0 = before the first item)
    int buffer;  // where the page was last seen in the cache
  };

  // PageStore
  IoCode readPage(std::int32_t page, std::uint8_t* image) override;
  IoCode writePage(std::int32_t page, const std::uint8_t* image) override;
  IoCode allocatePage(std::int32_t* page) override;

  // Runs one operation; a damaged page asks the retry question here, and
  // Yes runs the operation again. A failed search keeps the old position.
  template <typename Operation>
  IoCode run(bool changesTree, Operation operation);
  IoCode damaged();
  IoCode fetch(std::int32_t page, int* buffer, int hint = -1);
  IndexPageView view(int buffer) { return IndexPageView(cache_.image(buffer)); }
  int search(const IndexPageView& page, const IndexKey& key, std::int32_t reference,
             bool* equal) const;
  IoCode doFindExact(const IndexKey& key, std::int32_t* reference, bool* found);
  IoCode doStepForward(IndexEntry* found);
  IoCode doStepBack(IndexEntry* found);
  // The check of a page a step leaves (stepping up) or enters (stepping
  // down) at its last item: `next` is the item the step gives after that
  // page's keys, null at the end of the tree.
  IoCode checkBehindLast(std::int32_t page, const IndexEntry* next);
  // The items of the levels above that enclose a page: every key below
  // an item lies between it and the next one. A page entered on the way
  // down must lie between them (its first and last item are checked).
  struct PageBounds {
    IndexItem lower;
    IndexItem upper;
    bool hasLower = false;
    bool hasUpper = false;
    bool enclose(const IndexPageView& page, bool duplicates) const;
    // To the bounds of child `index` of `page`.
    void narrow(const IndexPageView& page, int index);
  };
  // The bounds of the child the top of the path leads to.
  IoCode boundsBelow(PageBounds* bounds);
  // Whether the subtree below `page` holds (key, reference).
  IoCode subtreeHolds(std::int32_t page, const IndexEntry& entry, bool* holds);
  IoCode doInsert(std::int32_t reference, const IndexKey& key);
  IoCode doRemove(std::int32_t reference, const IndexKey& key);
  IoCode freePendingPages();
  // A page image in the file's record layout (slots of keyLength + 9
  // bytes) in `out`, which holds a record.
  void packPage(const std::uint8_t* image, std::uint8_t* out) const;
  // One level of fillSorted (index_bulk_build.cc).
  IoCode writeLevel(std::size_t count, std::size_t pages, std::int32_t leftmostChild,
                    const std::function<IndexItem(std::size_t)>& itemAt,
                    std::vector<IndexItem>* separators);

  PageCache& cache_;
  RecordFile file_;
  int keyLength_ = IndexKey::kMaxLength;
  bool duplicatesAllowed_ = true;
  std::int32_t currentRoot_ = 0;
  int depth_ = 0;
  PathEntry path_[kMaxDepth] = {};
  bool damageSeen_ = false;
  bool askOnDamage_ = true;
  StoredKeyTest storedKeyTest_;
  // Pages emptied by removeKey whose freeing failed; freed before the next
  // change and at close.
  std::vector<std::int32_t> pendingFrees_;
  std::uint8_t packBuffer_[kPageBytes] = {};
};
