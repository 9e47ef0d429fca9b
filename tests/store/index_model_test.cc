// The index against a std::multiset model: many mixed inserts and removals
// with many equal keys, the file closed, checked and reopened between
// batches, and stepping in both directions compared with the model, with
// the damage checks of every walk on.
#include <gtest/gtest.h>

#include <iterator>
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

// Walks the index once in each direction against the model. The index must have no current
// position on entry, so that the first forward step yields the smallest pair. The forward walk
// ends with keyFound() false, and the first step back from there must yield the largest pair.
void expectSameAsModel(IndexFile& index, const std::multiset<Item>& model) {
  IndexEntry entry;
  auto forward = model.begin();
  for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry), ++forward) {
    ASSERT_NE(forward, model.end());
    ASSERT_EQ(Item(testKeyValue(entry.key), entry.reference), *forward);
  }
  // Catches an index that ends too early, which the checks inside the loop cannot see.
  ASSERT_EQ(forward, model.end());
  auto backward = model.rbegin();
  for (index.stepBack(&entry); index.keyFound(); index.stepBack(&entry), ++backward) {
    ASSERT_NE(backward, model.rend());
    ASSERT_EQ(Item(testKeyValue(entry.key), entry.reference), *backward);
  }
  ASSERT_EQ(backward, model.rend());
}

TEST(IndexModel, MixedChangesAgreeWithAMultiset) {
  TempDir dir;
  ScriptedPrompts prompts;
  ScopedPrompts promptsScope(prompts);
  PageCache cache;
  ASSERT_EQ(cache.setup(), kIoOk);
  const std::string path = dir.path() + "LUMOBER.IDX";
  IndexFile index(cache);
  ASSERT_EQ(index.create(path, 10, true), kIoOk);

  std::mt19937 random(20240601);
  std::multiset<Item> model;
  // The model holds exactly the index's keys, as the store's records do:
  // the checks of the pages a walk leaves (merges and borrowings leave
  // copies of moved items behind the last one) must never find damage in
  // a sound tree.
  index.setStoredKeyTest([&](const IndexEntry& entry) {
    return entry.key.length == 10 && model.count(Item(testKeyValue(entry.key), entry.reference)) != 0;
  });
  constexpr int kBatches = 25;
  constexpr int kBatchSize = 8000;
  for (int batch = 0; batch < kBatches; ++batch) {
    SCOPED_TRACE(batch);
    // The tree grows for the first half and shrinks in the second.
    const unsigned insertPercent = batch < kBatches / 2 ? 62 : 38;
    for (int i = 0; i < kBatchSize; ++i) {
      const std::uint32_t value = random() % 400;
      if (random() % 100 < insertPercent) {
        const Item item(value, static_cast<std::int32_t>(1 + random() % 3000));
        const bool present = model.count(item) != 0;
        ASSERT_EQ(index.insertKey(item.second, testKey(item.first)), kIoOk);
        ASSERT_EQ(index.keyFound(), !present);
        if (!present) model.insert(item);
        continue;
      }
      Item item(value, static_cast<std::int32_t>(1 + random() % 3000));
      auto at = model.lower_bound(Item(value, 0));
      if (at != model.end() && random() % 4 != 0) item = *at;  // mostly a key that is there
      const bool present = model.count(item) != 0;
      ASSERT_EQ(index.removeKey(item.second, testKey(item.first)), kIoOk);
      ASSERT_EQ(index.keyFound(), present);
      if (present) model.erase(model.find(item));
    }
    // Seeks land on the model's lower bound.
    for (int i = 0; i < 20; ++i) {
      const std::uint32_t value = random() % 410;
      IndexEntry entry;
      ASSERT_EQ(index.seekFirstNotBelow(testKey(value), &entry), kIoOk);
      auto expected = model.lower_bound(Item(value, 0));
      ASSERT_EQ(index.keyFound(), expected != model.end());
      if (expected != model.end()) {
        ASSERT_EQ(Item(testKeyValue(entry.key), entry.reference), *expected);
        index.stepForward(&entry);
        if (std::next(expected) != model.end()) {
          ASSERT_EQ(Item(testKeyValue(entry.key), entry.reference), *std::next(expected));
        }
      }
    }
    ASSERT_EQ(index.close(), kIoOk);
    std::vector<std::string> faults;
    ASSERT_TRUE(checkIndexFile(path, 10, true, &faults)) << faults[0];
    ASSERT_EQ(countIndexKeys(path, 10), static_cast<std::int64_t>(model.size()));
    ASSERT_EQ(index.open(path, 10, true), kIoOk);
    expectSameAsModel(index, model);
  }

  while (!model.empty()) {
    const Item item = *model.begin();
    ASSERT_EQ(index.removeKey(item.second, testKey(item.first)), kIoOk);
    ASSERT_TRUE(index.keyFound());
    model.erase(model.begin());
  }
  EXPECT_EQ(index.currentRoot(), 0);
  EXPECT_EQ(index.recordFile().freeCount(), index.recordFile().recordCount() - 1);
  ASSERT_EQ(index.close(), kIoOk);
  std::vector<std::string> faults;
  EXPECT_TRUE(checkIndexFile(path, 10, true, &faults)) << faults[0];
  EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
