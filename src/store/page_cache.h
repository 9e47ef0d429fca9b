// The page buffers that all index files share.
//
// The cache knows nothing of B-trees: it holds page images for owners
// (`PageStore`), finds a page by owner and number, replaces the least
// recently used buffer, and writes a dirty page back only when its buffer is
// reused or its owner flushes. A scan (seek, then many steps) thus reads each
// page once. Page images always have the full in-memory slot layout of 1525
// bytes; packing for short keys is the owner's business.
//
// A buffer handed out stays valid until the owner's next `fetch` or
// `newPage` that has to replace a buffer; since replacement takes the least
// recently used one, the handful of pages one tree operation touches in a
// row stay in place.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/io_error.h"

// The owner of pages: reads and writes its page images (with its own retry
// questions) and allocates page numbers in its file.
class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual IoCode readPage(std::int32_t page, std::uint8_t* image) = 0;
  virtual IoCode writePage(std::int32_t page, const std::uint8_t* image) = 0;
  virtual IoCode allocatePage(std::int32_t* page) = 0;
};

class PageCache {
 public:
  // The original set-up had 42 buffers, a limit of the memory of its time;
  // the number is in no file. 16,384 buffers (25 MB at most; a buffer costs
  // memory only once it has held a page) keep every page of the three
  // trees of a store of 100,000 appointments, and the upper levels and a
  // good part of the leaves at a million, so that entering many
  // appointments reads few pages back.
  static constexpr int kBufferCount = 16384;
  static constexpr std::size_t kPageBytes = 1525;

  PageCache() = default;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // A reader beside the desktop program (lumo's listings) walks long runs
  // of leaves once: a few upper levels are all it needs kept, and its
  // memory stays small however long the walk.
  static constexpr int kReaderBufferCount = 2048;

  // Takes the memory for `bufferCount` buffers (1..kBufferCount). On
  // failure: 1005, the out-of-memory message, and no buffers. Setting up
  // twice does nothing.
  IoCode setup(int bufferCount = kBufferCount);
  bool isSetUp() const { return images_ != nullptr; }

  // The buffer holding `page` of `owner`, reading it in if needed (after
  // writing back the buffer it replaces). `hint` may name the buffer where
  // the page was last seen. On failure nothing is replaced: a failed write
  // back leaves that buffer dirty, a failed read leaves the buffer empty.
  IoCode fetch(PageStore* owner, std::int32_t page, int* buffer, int hint = -1);
  // A new page: the least recently used buffer (written back if dirty), a
  // page number from the owner, and a zeroed image. The owner fills it and
  // marks it dirty.
  IoCode newPage(PageStore* owner, std::int32_t* page, int* buffer);

  std::uint8_t* image(int buffer) { return images_.get() + buffer * kPageBytes; }
  void markDirty(int buffer) { slots_[buffer].dirty = true; }
  // True when `buffer` still holds `page` of `owner`.
  bool holds(int buffer, const PageStore* owner, std::int32_t page) const {
    return buffer >= 0 && buffer < kBufferCount && slots_[buffer].owner == owner &&
           slots_[buffer].page == page;
  }
  // The buffer holding the page, or -1; does not count as a use.
  int find(const PageStore* owner, std::int32_t page) const;

  // The buffer forgets its page without writing it (a freed page).
  void discard(int buffer);
  // Writes back every dirty page of `owner` and frees its buffers. A failed
  // write stops the flush; the pages not yet written stay with their owner.
  IoCode flush(PageStore* owner);
  // Writes back every dirty page of `owner`, keeping them in their buffers.
  IoCode writeBackAll(PageStore* owner);
  // Forgets every page of `owner` without writing anything.
  void dropAll(const PageStore* owner);
  // Undoes newPage for a page never filled: the buffer forgets it.
  void release(int buffer) { discard(buffer); }

 private:
  struct Slot {
    PageStore* owner = nullptr;
    std::int32_t page = 0;
    bool dirty = false;
    // The order of use: a chain from the least to the most recently used.
    std::int16_t older = -1;
    std::int16_t newer = -1;
  };

  // Buffers with an owner are chained by (owner, page) into kBucketCount
  // buckets, so that finding a page looks at one or two buffers instead of
  // all of them; every change of a buffer's owner or page goes through
  // `assign` and `unassign`.
  static constexpr int kBucketCount = 32768;
  static constexpr int kBucketBits = 15;
  static_assert(kBucketCount == 1 << kBucketBits && kBufferCount < 32768,
                "bucket bits and 16-bit buffer links");
  static int bucketOf(const PageStore* owner, std::int32_t page);
  void assign(int buffer, PageStore* owner, std::int32_t page);
  void unassign(int buffer);

  // Makes `buffer` the most recently used one.
  void touch(int buffer);
  // Makes `buffer` the first to be taken again (an empty buffer).
  void makeOldest(int buffer);
  void unlinkUse(int buffer);
  int leastRecentlyUsed() const { return oldest_; }
  IoCode writeBack(int buffer);

  std::unique_ptr<std::uint8_t[]> images_;
  Slot slots_[kBufferCount];
  std::int16_t bucketHead_[kBucketCount];
  std::int16_t nextInBucket_[kBufferCount];
  int oldest_ = 0;
  int newest_ = 0;
};
