/*
 * Tests the index tree through its operations and through the bytes they leave on disk. A test
 * creates an index over the fixture's page cache, changes it and closes it; only then are pages
 * read or the checker run, since both work on the file. kIoOk says that an operation ran without
 * an I/O error, while keyFound() tells whether it found, added or removed something. The expected
 * page numbers depend on the order in which pages are split and freed, so the order of inserts and
 * removals is part of each such test.
 */
#include "store/index_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/scripted_prompts.h"
#include "store/store_checker.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

class IndexFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(cache_.setup(), kIoOk); }
  std::string path() const { return dir_.path() + "LUMODAT.IDX"; }

  std::vector<std::string> faults() const {
    std::vector<std::string> found;
    checkIndexFile(path(), 10, true, &found);
    return found;
  }
  // All (value, reference) pairs in stepping order.
  static std::vector<std::pair<std::uint32_t, std::int32_t>> scan(IndexFile& index) {
    std::vector<std::pair<std::uint32_t, std::int32_t>> items;
    IndexEntry entry;
    // Starts at the smallest item only if the index has no current position, as after opening or
    // after a step past the end.
    for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry)) {
      items.emplace_back(testKeyValue(entry.key), entry.reference);
    }
    return items;
  }
  // Reads page `page` of the closed file.
  std::vector<std::uint8_t> page(int number) const {
    // Page 0 is the header. The fixed 1525 fits indexes with 10-byte keys only.
    const std::vector<std::uint8_t> bytes = fileBytes(path());
    return std::vector<std::uint8_t>(bytes.begin() + number * 1525,
                                     bytes.begin() + (number + 1) * 1525);
  }

  TempDir dir_;
  ScriptedPrompts prompts_;
  ScopedPrompts promptsScope_{prompts_};
  PageCache cache_;
};

TEST_F(IndexFileTest, NewIndexIsOneHeaderAndTheFirstKeyMakesTheRoot) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  ASSERT_EQ(index.close(), kIoOk);
  std::vector<std::uint8_t> bytes = fileBytes(path());
  ASSERT_EQ(bytes.size(), 1525u);
  // -1 means that no page is free, and root 0 below that the tree is empty. Page 0 is the header,
  // so 0 can never name a real root.
  EXPECT_EQ(int32At(bytes, 0), -1);
  EXPECT_EQ(int32At(bytes, 8), 0);
  EXPECT_EQ(bytes[12] | (bytes[13] << 8), 1525);

  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  ASSERT_EQ(index.insertKey(7, testKey(0x01020304)), kIoOk);
  EXPECT_TRUE(index.keyFound());
  ASSERT_EQ(index.close(), kIoOk);
  bytes = fileBytes(path());
  ASSERT_EQ(bytes.size(), 2u * 1525);
  EXPECT_EQ(int32At(bytes, 8), 1);  // rootPage
  const std::vector<std::uint8_t> root = page(1);
  // Byte 0 is the item count and bytes 1 to 4 the leftmost child, 0 in a leaf. The first item
  // follows at byte 5.
  EXPECT_EQ(root[0], 1);
  EXPECT_EQ(int32At(root, 1), 0);
  EXPECT_EQ(int32At(root, 5), 7);   // reference
  EXPECT_EQ(int32At(root, 9), 0);   // child
  EXPECT_EQ(root[13], 10);          // key length
  // The key is stored with its highest byte first, so comparing bytes from the left gives numeric
  // order.
  EXPECT_EQ(root[14], 0x01);
  EXPECT_EQ(root[17], 0x04);
}

TEST_F(IndexFileTest, EightyOneAscendingKeysSplitAroundTheFortyFirst) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  // 80 items fill a page. The 81st splits it: 1 to 40 stay, 41 moves up into a new root and 42 to
  // 81 go to a new page, which makes three pages and the header.
  for (std::uint32_t k = 1; k <= 81; ++k) ASSERT_EQ(index.insertKey(k, testKey(k)), kIoOk);
  ASSERT_EQ(index.close(), kIoOk);
  const std::vector<std::uint8_t> bytes = fileBytes(path());
  ASSERT_EQ(bytes.size(), 4u * 1525);
  const std::int32_t rootPage = int32At(bytes, 8);
  const std::vector<std::uint8_t> root = page(rootPage);
  ASSERT_EQ(root[0], 1);
  EXPECT_EQ(int32At(root, 5), 41);
  // Key 41 fits into the lowest of its four bytes, the last one at offset 17.
  EXPECT_EQ(root[14 + 3], 41);
  // The leftmost child holds the keys below 41; the child stored with item 41 holds those above
  // it.
  const std::vector<std::uint8_t> left = page(int32At(root, 1));
  const std::vector<std::uint8_t> right = page(int32At(root, 9));
  ASSERT_EQ(left[0], 40);
  ASSERT_EQ(right[0], 40);
  for (int i = 0; i < 40; ++i) {
    // Each item takes 19 bytes: reference 4, child 4, length 1, key 10.
    EXPECT_EQ(int32At(left, 5 + i * 19), i + 1);
    EXPECT_EQ(int32At(right, 5 + i * 19), i + 42);
  }
  EXPECT_TRUE(faults().empty());
}

TEST_F(IndexFileTest, DuplicatesStepInReferenceOrderAndPairsAreUnique) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  for (std::int32_t reference : {7, 3, 5}) ASSERT_EQ(index.insertKey(reference, testKey(9)), kIoOk);
  // The pair (9, 3) is already there: the call still returns kIoOk, but keyFound() is false and
  // nothing is added.
  ASSERT_EQ(index.insertKey(3, testKey(9)), kIoOk);
  EXPECT_FALSE(index.keyFound());
  ASSERT_EQ(index.insertKey(1, testKey(10)), kIoOk);
  using Items = std::vector<std::pair<std::uint32_t, std::int32_t>>;
  EXPECT_EQ(scan(index), (Items{{9, 3}, {9, 5}, {9, 7}, {10, 1}}));

  IndexEntry entry;
  ASSERT_EQ(index.seekFirstNotBelow(testKey(9), &entry), kIoOk);
  EXPECT_TRUE(index.keyFound());
  EXPECT_EQ(entry.reference, 3);
  index.stepForward(&entry);
  EXPECT_EQ(entry.reference, 5);
  index.stepBack(&entry);
  EXPECT_EQ(entry.reference, 3);
  // Reference 3 is the smallest item, so there is nothing before it.
  index.stepBack(&entry);
  EXPECT_FALSE(index.keyFound());

  // Above every key: nothing, and the next step starts at the smallest.
  ASSERT_EQ(index.seekFirstNotBelow(testKey(11), &entry), kIoOk);
  EXPECT_FALSE(index.keyFound());
  index.stepForward(&entry);
  EXPECT_TRUE(index.keyFound());
  EXPECT_EQ(entry.reference, 3);

  // With duplicates findExact looks for reference 0 and never matches.
  std::int32_t reference = -1;
  ASSERT_EQ(index.findExact(testKey(9), &reference), kIoOk);
  EXPECT_FALSE(index.keyFound());

  // Removing a pair that does not exist is no error either; only keyFound() tells.
  ASSERT_EQ(index.removeKey(4, testKey(9)), kIoOk);
  EXPECT_FALSE(index.keyFound());
  ASSERT_EQ(index.removeKey(5, testKey(9)), kIoOk);
  EXPECT_TRUE(index.keyFound());
  EXPECT_EQ(scan(index), (Items{{9, 3}, {9, 7}, {10, 1}}));
}

TEST_F(IndexFileTest, UniqueIndexFindsByKeyAlone) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, false), kIoOk);
  ASSERT_EQ(index.insertKey(5, testKey(1)), kIoOk);
  // Without duplicates the key alone decides: the second reference is turned away and 5 stays.
  ASSERT_EQ(index.insertKey(6, testKey(1)), kIoOk);
  EXPECT_FALSE(index.keyFound());
  std::int32_t reference = 0;
  ASSERT_EQ(index.findExact(testKey(1), &reference), kIoOk);
  EXPECT_TRUE(index.keyFound());
  EXPECT_EQ(reference, 5);
}

TEST_F(IndexFileTest, RemovalBorrowsMergesAndEmptiesOntoTheFreeList) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  // 81 keys: root page 3 over two leaves of 40 (pages 1, 2).
  for (std::uint32_t k = 1; k <= 81; ++k) index.insertKey(k, testKey(k));
  // A 41st item in the right leaf, so the left one can borrow from it.
  index.insertKey(82, testKey(82));
  // Leaves 39 items on page 1, one below the minimum of 40. Separator 41 comes down, and 42 goes
  // up from page 2.
  index.removeKey(1, testKey(1));
  ASSERT_EQ(index.close(), kIoOk);
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(page(1)[0], 40);          // borrowed back to 40
  EXPECT_EQ(page(2)[0], 40);
  EXPECT_EQ(int32At(page(3), 5), 42);  // the separator moved up by one

  // The next removal cannot borrow: the leaves merge into one of 80, page 2
  // is freed and the emptied root page 3 as well.
  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  index.removeKey(2, testKey(2));
  EXPECT_TRUE(index.keyFound());
  EXPECT_EQ(index.currentRoot(), 1);
  // The merge joins 39 items, separator 42 and 40 items into a full page 1. Page 2 is freed before
  // page 3, so 3 heads the free list.
  EXPECT_EQ(index.recordFile().freeCount(), 2);
  EXPECT_EQ(index.recordFile().firstFree(), 3);
  // Freed pages are reused, last freed first.
  for (std::uint32_t k = 100; k <= 101; ++k) index.insertKey(k, testKey(k));
  // Page 1 was full, so key 100 splits it: the new right leaf takes page 3 and the new root page
  // 2.
  EXPECT_EQ(index.currentRoot(), 2);
  EXPECT_EQ(index.recordFile().freeCount(), 0);
  ASSERT_EQ(index.close(), kIoOk);
  EXPECT_TRUE(faults().empty());

  // Removing every key leaves an empty tree with every page free.
  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  // scan returns a finished list, so the removals do not disturb the loop.
  for (const auto& item : scan(index)) index.removeKey(item.second, testKey(item.first));
  EXPECT_EQ(index.currentRoot(), 0);
  ASSERT_EQ(index.close(), kIoOk);
  const std::vector<std::uint8_t> bytes = fileBytes(path());
  EXPECT_EQ(int32At(bytes, 8), 0);
  // The free count covers each page of the file except the header.
  EXPECT_EQ(int32At(bytes, 4), static_cast<std::int32_t>(bytes.size() / 1525 - 1));
  EXPECT_TRUE(faults().empty());
}

TEST_F(IndexFileTest, LeftNeighbourLendsToTheLastChild) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  for (std::uint32_t k = 1; k <= 81; ++k) index.insertKey(k, testKey(k));
  index.insertKey(1, testKey(0));  // the left leaf now holds 41
  // The right leaf drops to 39 and, as the last child, has no right neighbour to borrow from.
  index.removeKey(81, testKey(81));
  ASSERT_EQ(index.close(), kIoOk);
  EXPECT_TRUE(faults().empty());
  EXPECT_EQ(page(1)[0], 40);
  EXPECT_EQ(page(2)[0], 40);
  EXPECT_EQ(int32At(page(3), 5), 40);  // key 40 went up, 41 came down
}

TEST_F(IndexFileTest, ShortKeysArePackedOnDisk) {
  IndexFile index(cache_);
  // A name of its own, because path(), page() and faults() assume 10-byte keys.
  const std::string name = dir_.path() + "SHORT.IDX";
  ASSERT_EQ(index.create(name, 4, true), kIoOk);
  // Descending keys grow the tree at its left edge, unlike the ascending inserts above.
  for (std::uint32_t k = 200; k >= 1; --k) index.insertKey(k, testKey(k));
  ASSERT_EQ(index.close(), kIoOk);
  const std::vector<std::uint8_t> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size() % (80 * 4 + 725), 0u);
  std::vector<std::string> found;
  EXPECT_TRUE(checkIndexFile(name, 4, true, &found)) << found[0];
  ASSERT_EQ(index.open(name, 4, true), kIoOk);
  const auto items = scan(index);
  ASSERT_EQ(items.size(), 200u);
  for (std::uint32_t k = 1; k <= 200; ++k) EXPECT_EQ(items[k - 1].first, k);

  // A key length above 10, or the wrong one for the file, is refused.
  IndexFile other(cache_);
  EXPECT_EQ(other.open(name, 11, true), kIoKeyTooLong);
  // The header records pages of 1045 bytes, while 10-byte keys need 1525.
  EXPECT_EQ(other.open(name, 10, true), kIoPageSizeMismatch);
  EXPECT_EQ(prompts_.captions().back(), "Unbekannter Fehler (1004) - Wiederholen?");
}

}  // namespace
