// The layout of one index page, and a view that reads and changes a page
// image in place.
//
// Page byte table (one record of an index file, little-endian):
//   offset               size  meaning
//   0                    1     number of items in use, 0..80
//   1                    4     leftmost child: the page of the keys below
//                              item 1; 0 in a leaf
//   5 + (i-1) x (k+9)    k+9   item i, i = 1..80 (k = key length); slots
//                              behind the last item in use not significant
// Item byte table:
//   0                    4     record reference (record number in LUMO.TER)
//   4                    4     child page: the keys between this item and
//                              the next; 0 in a leaf
//   8                    1+k   key: length byte, then the key bytes
// The record size is 80 x k + 725 (1525 for k = 10). In memory a page always
// has the slots of k = 10 (19 bytes); a file with a shorter key length is
// packed when written and unpacked when read.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <cstdint>
#include <cstring>

#include "store/byte_order.h"
#include "store/index_key.h"

constexpr int kIndexOrder = 40;            // every page but the root holds 40..80 items
constexpr int kMaxPageItems = 2 * kIndexOrder;
constexpr int kItemBytes = IndexKey::kMaxLength + 9;  // 19
constexpr int kPageHeaderBytes = 5;
constexpr int kPageBytes = kPageHeaderBytes + kMaxPageItems * kItemBytes;  // 1525

inline int pageRecordSize(int keyLength) { return 80 * keyLength + 725; }

// One item as it is handed between pages.
struct IndexItem {
  std::uint8_t bytes[kItemBytes] = {};

  std::int32_t reference() const { return loadInt32(bytes); }
  std::int32_t child() const { return loadInt32(bytes + 4); }
  void setReference(std::int32_t value) { storeInt32(bytes, value); }
  void setChild(std::int32_t value) { storeInt32(bytes + 4, value); }
  const std::uint8_t* key() const { return bytes + 8; }
  void setKey(const IndexKey& key) {
    bytes[8] = key.length;
    std::memcpy(bytes + 9, key.bytes, IndexKey::kMaxLength);
  }
};

// A view of a page image of kPageBytes bytes. Items are numbered from 1;
// child(0) is the leftmost child.
class IndexPageView {
 public:
  explicit IndexPageView(std::uint8_t* image) : image_(image) {}

  int count() const { return image_[0]; }
  void setCount(int n) { image_[0] = static_cast<std::uint8_t>(n); }
  bool isLeaf() const { return child(0) == 0; }

  std::uint8_t* item(int i) { return image_ + kPageHeaderBytes + (i - 1) * kItemBytes; }
  const std::uint8_t* item(int i) const {
    return image_ + kPageHeaderBytes + (i - 1) * kItemBytes;
  }
  std::int32_t reference(int i) const { return loadInt32(item(i)); }
  std::int32_t child(int i) const { return i == 0 ? loadInt32(image_ + 1) : loadInt32(item(i) + 4); }
  void setChild(int i, std::int32_t page) {
    if (i == 0) storeInt32(image_ + 1, page);
    else storeInt32(item(i) + 4, page);
  }
  const std::uint8_t* keyBytes(int i) const { return item(i) + 9; }
  int keyLength(int i) const { return item(i)[8]; }
  IndexKey key(int i) const {
    IndexKey key;
    key.length = static_cast<std::uint8_t>(keyLength(i));
    std::memcpy(key.bytes, keyBytes(i), IndexKey::kMaxLength);
    return key;
  }

  IndexItem get(int i) const {
    IndexItem out;
    std::memcpy(out.bytes, item(i), kItemBytes);
    return out;
  }
  void put(int i, const IndexItem& in) { std::memcpy(item(i), in.bytes, kItemBytes); }
  // Copies `n` items starting at `from` of `source` to `to` of this page
  // (the ranges may overlap when source is this page).
  void copyItems(int to, const IndexPageView& source, int from, int n) {
    if (n > 0) std::memmove(item(to), source.item(from), static_cast<std::size_t>(n) * kItemBytes);
  }

 private:
  std::uint8_t* image_;
};
