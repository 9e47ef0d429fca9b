// Filling an empty index from items in ascending order, bottom-up: the
// leaves first, then each level above from the items that separate the
// pages below, the root last. Every page is written once, a batch of pages
// per write, and none passes through the page cache.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/prompts.h"
#include "store/index_file.h"

namespace {

// Items per page the build aims at: three quarters of the 80 slots, so
// that the first inserts after a rebuild or a pack find room in their page.
constexpr std::size_t kTargetItems = 60;
constexpr std::size_t kPagesPerWrite = 64;  // about 100 KB

std::size_t divideUp(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// How many pages a level of `count` items takes when each page holds
// about `target` of them: 1 when they fit in one (the root), otherwise as
// many as keep every page between 40 and 80 items, `pages - 1` items going
// up to the level above.
std::size_t pagesForLevel(std::size_t count, std::size_t target) {
  if (count <= static_cast<std::size_t>(kMaxPageItems)) return 1;
  const std::size_t fewest = divideUp(count + 1, kMaxPageItems + 1);
  const std::size_t most = (count + 1) / (kIndexOrder + 1);
  return std::clamp(divideUp(count + 1, target + 1), fewest, most);
}

// The page count of each level, leaves first; empty when the tree would be
// deeper than an index may be.
std::vector<std::size_t> planLevels(std::size_t count, std::size_t target) {
  std::vector<std::size_t> pages;
  for (;;) {
    pages.push_back(pagesForLevel(count, target));
    if (pages.size() > static_cast<std::size_t>(IndexFile::kMaxDepth)) return {};
    if (pages.back() == 1) return pages;
    count = pages.back() - 1;
  }
}

}  // namespace

IoCode IndexFile::fillSorted(std::size_t count,
                             const std::function<IndexEntry(std::size_t)>& entryAt) {
  if (currentRoot_ != 0 || file_.recordCount() != 1 || !pendingFrees_.empty() ||
      file_.freeCount() != 0) {
    for (std::size_t i = 0; i < count; ++i) {
      const IndexEntry entry = entryAt(i);
      if (IoCode code = insertKey(entry.reference, entry.key)) return code;
    }
    return kIoOk;
  }
  EngineStatus& status = file_.status();
  status.keyFound = true;
  if (count == 0) return kIoOk;
  std::vector<std::size_t> pages = planLevels(count, kTargetItems);
  if (pages.empty()) pages = planLevels(count, kMaxPageItems);
  if (pages.empty()) {
    status.begin();
    return status.end(retryStep(name(), [] { return kIoDamagedFile; }));
  }

  std::vector<IndexItem> separators;
  std::int32_t leftmost = 0;
  for (std::size_t level = 0; level < pages.size(); ++level) {
    const std::int32_t firstPage = file_.recordCount();
    std::vector<IndexItem> below;
    below.swap(separators);
    IoCode code = kIoOk;
    if (level == 0) {
      code = writeLevel(count, pages[0], 0,
                        [&](std::size_t i) {
                          const IndexEntry entry = entryAt(i);
                          IndexItem item;
                          item.setReference(entry.reference);
                          item.setKey(entry.key.cut(keyLength_));
                          return item;
                        },
                        &separators);
    } else {
      code = writeLevel(below.size(), pages[level], leftmost,
                        [&](std::size_t i) { return below[i]; }, &separators);
    }
    if (code != kIoOk) return code;
    leftmost = firstPage;
  }
  currentRoot_ = file_.recordCount() - 1;
  file_.setKeyCount(static_cast<std::int32_t>(count));
  depth_ = 0;
  return kIoOk;
}

// Writes one level of `pages` pages behind the end of the file from
// `count` items: the pages share the items as evenly as they can, and the
// item after each page but the last goes up, its child becoming the next
// page, which takes over the item's old child as its leftmost.
IoCode IndexFile::writeLevel(std::size_t count, std::size_t pages, std::int32_t leftmostChild,
                             const std::function<IndexItem(std::size_t)>& itemAt,
                             std::vector<IndexItem>* separators) {
  const std::size_t recordSize = file_.recordSize();
  const std::size_t inPages = count - (pages - 1);
  const std::size_t base = inPages / pages;
  const std::size_t longer = inPages % pages;
  const std::int32_t firstPage = file_.recordCount();
  separators->reserve(pages - 1);

  std::vector<std::uint8_t> batch(std::min(pages, kPagesPerWrite) * recordSize);
  std::uint8_t image[kPageBytes];
  std::size_t inBatch = 0;
  std::size_t next = 0;
  std::int32_t child = leftmostChild;
  for (std::size_t page = 0; page < pages; ++page) {
    std::memset(image, 0, sizeof image);
    IndexPageView view(image);
    const int items = static_cast<int>(base + (page < longer ? 1 : 0));
    view.setChild(0, child);
    for (int i = 1; i <= items; ++i) view.put(i, itemAt(next++));
    view.setCount(items);
    std::uint8_t* out = batch.data() + inBatch * recordSize;
    if (keyLength_ == IndexKey::kMaxLength) std::memcpy(out, image, recordSize);
    else packPage(image, out);
    if (page + 1 < pages) {
      IndexItem up = itemAt(next++);
      child = up.child();
      up.setChild(firstPage + static_cast<std::int32_t>(page) + 1);
      separators->push_back(up);
    }
    if (++inBatch == batch.size() / recordSize || page + 1 == pages) {
      if (IoCode code = file_.appendRecords(static_cast<std::int32_t>(inBatch), batch.data())) {
        return code;
      }
      inBatch = 0;
    }
  }
  return kIoOk;
}
