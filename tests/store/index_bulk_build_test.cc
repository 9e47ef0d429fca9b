// An index filled bottom-up from sorted items must be a tree like any
// other: sound by the checker, every item found in order, and still
// changeable by inserts and removals afterwards.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/index_file.h"
#include "store/store_checker.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

using Item = std::pair<std::uint32_t, std::int32_t>;

// Items with runs of equal keys (three references each), ascending.
std::vector<Item> sortedItems(std::size_t count) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < count; ++i) {
    // Index 0 to 2 give key 0 with references 1, 2, 3; index 3 to 5 give key 7 with 6, 7, 8. The
    // gaps between keys leave room for later inserts.
    items.emplace_back(static_cast<std::uint32_t>(i / 3 * 7),
                       static_cast<std::int32_t>(1 + i % 3 + i / 3 * 5));
  }
  return items;
}

std::vector<Item> scan(IndexFile& index) {
  std::vector<Item> items;
  IndexEntry entry;
  // Relies on a freshly opened index, where the first step lands on the smallest item. The step
  // past the last item clears keyFound and ends the loop.
  for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry)) {
    items.emplace_back(testKeyValue(entry.key), entry.reference);
  }
  return items;
}

class IndexBulkBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(cache_.setup(), kIoOk); }
  std::string path() const { return dir_.path() + "LUMOABT.IDX"; }

  // Checks the file on disk by its path, so the index must be closed first.
  void expectSound(int keyLength) {
    std::vector<std::string> faults;
    EXPECT_TRUE(checkIndexFile(path(), keyLength, true, &faults)) << faults.front();
  }
  static IoCode fill(IndexFile& index, const std::vector<Item>& items) {
    // fillSorted asks for items by position, so the caller hands over a count and a function
    // instead of a list of entries.
    return index.fillSorted(items.size(), [&](std::size_t i) {
      return IndexEntry{testKey(items[i].first), items[i].second};
    });
  }

  TempDir dir_;
  ScriptedPrompts prompts_;
  ScopedPrompts promptsScope_{prompts_};
  PageCache cache_;
};

// The parameter is the number of items. The root may hold 80 and the pages below it 60, so two
// levels end at 81 * 60 + 80 = 4940 and three at 81 * 61 * 61 - 1 = 301400; one item more needs
// another level.
class IndexBulkBuildCountTest : public IndexBulkBuildTest,
                                public ::testing::WithParamInterface<std::size_t> {};

// Counts around the shapes: one root page, the first split into two
// leaves, the first third and fourth levels (at 60 items a page).
INSTANTIATE_TEST_SUITE_P(Counts, IndexBulkBuildCountTest,
                         ::testing::Values(0, 1, 80, 81, 82, 161, 4940, 4941, 4942, 301401));

TEST_P(IndexBulkBuildCountTest, BuildsASoundTreeThatHoldsEveryItemAndTakesChanges) {
  const std::vector<Item> items = sortedItems(GetParam());
  {
    IndexFile index(cache_);
    ASSERT_EQ(index.create(path(), 10, true), kIoOk);
    ASSERT_EQ(fill(index, items), kIoOk);
    EXPECT_EQ(index.keyCount(), static_cast<std::int32_t>(items.size()));
    ASSERT_EQ(index.close(), kIoOk);
  }
  expectSound(10);
  EXPECT_EQ(countIndexKeys(path(), 10), static_cast<std::int64_t>(items.size()));

  IndexFile index(cache_);
  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  EXPECT_EQ(index.keyCount(), static_cast<std::int32_t>(items.size()));
  ASSERT_EQ(scan(index), items);
  if (!items.empty()) {
    IndexEntry found;
    const Item& middle = items[items.size() / 2];
    ASSERT_EQ(index.seekFirstNotBelow(testKey(middle.first), &found), kIoOk);
    ASSERT_TRUE(index.keyFound());
    // Compares the key alone: the middle item may be the second or third of its run, while the
    // seek stops at the first.
    EXPECT_EQ(testKeyValue(found.key), middle.first);
  }

  // Inserts between and beside the built items, and removals of built ones.
  std::multiset<Item> model(items.begin(), items.end());
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) {
    // Built keys reach about 7/3 of the count, so a range of three times the count also hits
    // beyond the largest. The 10 keeps the divisor above zero for an empty index. References from
    // 900000 on lie above the built ones, so no pair repeats.
    const Item item(static_cast<std::uint32_t>(random() % (items.size() * 3 + 10)),
                    static_cast<std::int32_t>(900000 + i));
    ASSERT_EQ(index.insertKey(item.second, testKey(item.first)), kIoOk);
    model.insert(item);
    if (!items.empty() && i % 2 == 0) {
      const Item& gone = items[random() % items.size()];
      ASSERT_EQ(index.removeKey(gone.second, testKey(gone.first)), kIoOk);
      // The same item can be drawn twice. The second removal finds nothing, and erasing from the
      // model then would use an invalid iterator.
      if (index.keyFound()) model.erase(model.find(gone));
    }
  }
  ASSERT_EQ(index.close(), kIoOk);
  expectSound(10);
  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  // The multiset sorts by key, then reference, which is the order the index steps in.
  EXPECT_EQ(scan(index), std::vector<Item>(model.begin(), model.end()));
}

TEST_F(IndexBulkBuildTest, ShortKeysArePackedIntoTheirSlots) {
  const std::vector<Item> items = sortedItems(2000);
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 4, true), kIoOk);
  ASSERT_EQ(fill(index, items), kIoOk);
  ASSERT_EQ(index.close(), kIoOk);
  // A slot takes 9 bytes plus the key, so a page is 80 * 13 + 5 = 1045 bytes, and the file must be
  // whole pages of that size.
  EXPECT_EQ(fileBytes(path()).size() % (80 * 4 + 725), 0u);
  expectSound(4);
  ASSERT_EQ(index.open(path(), 4, true), kIoOk);
  EXPECT_EQ(scan(index), items);
}

TEST_F(IndexBulkBuildTest, AnIndexWithKeysTakesTheItemsOneByOne) {
  IndexFile index(cache_);
  ASSERT_EQ(index.create(path(), 10, true), kIoOk);
  // 1000 is no multiple of 7 and lies between the built keys 994 and 1001, so the old key must end
  // up amid the new ones.
  ASSERT_EQ(index.insertKey(5, testKey(1000)), kIoOk);
  const std::vector<Item> items = sortedItems(500);
  ASSERT_EQ(fill(index, items), kIoOk);
  ASSERT_EQ(index.close(), kIoOk);
  expectSound(10);
  ASSERT_EQ(index.open(path(), 10, true), kIoOk);
  std::multiset<Item> model(items.begin(), items.end());
  model.insert(Item(1000, 5));
  EXPECT_EQ(scan(index), std::vector<Item>(model.begin(), model.end()));
}

}  // namespace
