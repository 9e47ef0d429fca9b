// The shared page buffers with least-recently-used replacement and
// write-back.
#include "store/page_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/prompts.h"
#include "store/engine_status.h"

// Keeps page images in a fixed set of buffers, found by a hash of owner and page and reused in
// order of last use. On a miss, a request takes the oldest buffer, writes its dirty image back
// through its owner, removes it from its bucket, fills it, enters the new owner and page and moves
// it to the newest end. Buffer numbers link two structures: the chain of use holds the buffers set
// up, the bucket lists only those with an owner. Without a successful setup, requests for pages
// return an error.
IoCode PageCache::setup(int bufferCount) {
  if (images_) return kIoOk;
  const int count = std::clamp(bufferCount, 1, kBufferCount);
  images_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count) * kPageBytes]);
  if (!images_) {
    showOutOfMemory();
    return kIoNoCacheMemory;
  }
  // Not cleared: a buffer's image is read in or zeroed before it is used,
  // and memory never touched costs a short run nothing.
  // Buffer 0 is the oldest, the last one the newest. Buffers behind
  // `count` are never chained, so never handed out.
  for (int i = 0; i < kBufferCount; ++i) {
    // With a count of 3, the (older, newer) links become (-1, 1), (0, 2) and (1, -1).
    slots_[i] = i < count ? Slot{nullptr, 0, false, static_cast<std::int16_t>(i - 1),
                                 static_cast<std::int16_t>(i + 1 < count ? i + 1 : -1)}
                          : Slot{};
    nextInBucket_[i] = -1;
  }
  for (int i = 0; i < kBucketCount; ++i) bucketHead_[i] = -1;
  oldest_ = 0;
  newest_ = count - 1;
  return kIoOk;
}

// Callers return early when the buffer is already at the end they want, so another buffer remains
// and both ends still name a valid one afterwards.
void PageCache::unlinkUse(int buffer) {
  Slot& slot = slots_[buffer];
  if (slot.older >= 0) slots_[slot.older].newer = slot.newer;
  else oldest_ = slot.newer;
  if (slot.newer >= 0) slots_[slot.newer].older = slot.older;
  else newest_ = slot.older;
  slot.older = slot.newer = -1;
}

void PageCache::touch(int buffer) {
  if (buffer == newest_) return;
  unlinkUse(buffer);
  Slot& slot = slots_[buffer];
  slot.older = static_cast<std::int16_t>(newest_);
  slots_[newest_].newer = static_cast<std::int16_t>(buffer);
  newest_ = buffer;
}

void PageCache::makeOldest(int buffer) {
  if (buffer == oldest_) return;
  unlinkUse(buffer);
  Slot& slot = slots_[buffer];
  slot.newer = static_cast<std::int16_t>(oldest_);
  slots_[oldest_].older = static_cast<std::int16_t>(buffer);
  oldest_ = buffer;
}

int PageCache::bucketOf(const PageStore* owner, std::int32_t page) {
  const auto ownerBits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner) >> 4);
  // The multiplication wraps at 32 bits and spreads neighbouring pages: with owner bits of 0, page
  // 1 falls into bucket 20251 and page 2 into 7735.
  const std::uint32_t mixed = (static_cast<std::uint32_t>(page) ^ ownerBits) * 2654435761u;
  return static_cast<int>(mixed >> (32 - kBucketBits));  // the top bits
}

void PageCache::assign(int buffer, PageStore* owner, std::int32_t page) {
  // Must come before the slot is overwritten, because the old owner and page tell which bucket the
  // buffer is chained in.
  unassign(buffer);
  Slot& slot = slots_[buffer];
  slot.owner = owner;
  slot.page = page;
  if (owner == nullptr) return;
  const int bucket = bucketOf(owner, page);
  nextInBucket_[buffer] = bucketHead_[bucket];
  bucketHead_[bucket] = static_cast<std::int16_t>(buffer);
}

void PageCache::unassign(int buffer) {
  Slot& slot = slots_[buffer];
  if (slot.owner != nullptr) {
    // The link is either the bucket head or a predecessor's next entry, so removing the first
    // buffer needs no case of its own.
    std::int16_t* link = &bucketHead_[bucketOf(slot.owner, slot.page)];
    while (*link != -1 && *link != buffer) link = &nextInBucket_[*link];
    if (*link == buffer) *link = nextInBucket_[buffer];
    nextInBucket_[buffer] = -1;
  }
  slot.owner = nullptr;
}

int PageCache::find(const PageStore* owner, std::int32_t page) const {
  if (!images_) return -1;
  for (int i = bucketHead_[bucketOf(owner, page)]; i != -1; i = nextInBucket_[i]) {
    if (slots_[i].owner == owner && slots_[i].page == page) return i;
  }
  return -1;
}

IoCode PageCache::writeBack(int buffer) {
  Slot& slot = slots_[buffer];
  if (!slot.dirty || !slot.owner) return kIoOk;
  if (IoCode code = slot.owner->writePage(slot.page, image(buffer))) return code;
  slot.dirty = false;
  return kIoOk;
}

IoCode PageCache::fetch(PageStore* owner, std::int32_t page, int* buffer, int hint) {
  if (!images_) return kIoNoCacheMemory;
  // A stale hint costs only the normal lookup, since owner and page are compared before it is
  // used.
  int found = holds(hint, owner, page) ? hint : find(owner, page);
  if (found < 0) {
    const int victim = leastRecentlyUsed();
    if (IoCode code = writeBack(victim)) return code;
    Slot& slot = slots_[victim];
    // The read overwrites the image, so the old page must not be findable any more if it fails.
    unassign(victim);
    slot.dirty = false;
    if (IoCode code = owner->readPage(page, image(victim))) {
      // An empty buffer is the first to be taken again.
      makeOldest(victim);
      return code;
    }
    assign(victim, owner, page);
    found = victim;
  }
  touch(found);
  *buffer = found;
  return kIoOk;
}

IoCode PageCache::newPage(PageStore* owner, std::int32_t* page, int* buffer) {
  if (!images_) return kIoNoCacheMemory;
  const int victim = leastRecentlyUsed();
  // Writing back before allocating means that a failed write uses up no page number.
  if (IoCode code = writeBack(victim)) return code;
  Slot& slot = slots_[victim];
  unassign(victim);
  slot.dirty = false;
  std::int32_t number = 0;
  if (IoCode code = owner->allocatePage(&number)) {
    makeOldest(victim);
    return code;
  }
  std::memset(image(victim), 0, kPageBytes);
  assign(victim, owner, number);
  touch(victim);
  *page = number;
  *buffer = victim;
  return kIoOk;
}

void PageCache::discard(int buffer) {
  Slot& slot = slots_[buffer];
  assign(buffer, nullptr, 0);
  slot.dirty = false;
  makeOldest(buffer);
}

IoCode PageCache::flush(PageStore* owner) {
  // In page order, so that pages appended behind the end reach the file
  // in sequence.
  int owned[kBufferCount];
  int n = 0;
  for (int i = 0; i < kBufferCount; ++i) {
    if (slots_[i].owner == owner) owned[n++] = i;
  }
  // If buffers 0, 1 and 2 hold pages 7, 3 and 5, they are written in the order 1, 2, 0.
  std::sort(owned, owned + n, [&](int a, int b) { return slots_[a].page < slots_[b].page; });
  for (int i = 0; i < n; ++i) {
    if (IoCode code = writeBack(owned[i])) return code;
    // The freed buffer keeps its place in the order of use.
    assign(owned[i], nullptr, 0);
  }
  return kIoOk;
}

void PageCache::dropAll(const PageStore* owner) {
  for (int i = 0; i < kBufferCount; ++i) {
    if (slots_[i].owner == owner) discard(i);
  }
}

IoCode PageCache::writeBackAll(PageStore* owner) {
  int owned[kBufferCount];
  int n = 0;
  for (int i = 0; i < kBufferCount; ++i) {
    // Clean pages are skipped, so a repeated call writes only what was marked dirty since.
    if (slots_[i].owner == owner && slots_[i].dirty) owned[n++] = i;
  }
  std::sort(owned, owned + n, [&](int a, int b) { return slots_[a].page < slots_[b].page; });
  for (int i = 0; i < n; ++i) {
    if (IoCode code = writeBack(owned[i])) return code;
  }
  return kIoOk;
}
