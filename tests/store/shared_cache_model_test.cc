// Three indexes over one page cache, as the store keeps them: interleaved
// changes across the three with the cache under pressure, one index closed,
// reopened or created anew while the others stay open, each checked on
// disk and against a std::multiset model after every batch.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/index_file.h"
#include "store/store_checker.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

using Item = std::pair<std::uint32_t, std::int32_t>;

struct Tree {
  std::string path;
  std::unique_ptr<IndexFile> index;
  std::multiset<Item> model;
};

void expectSameAsModel(IndexFile& index, const std::multiset<Item>& model) {
  IndexEntry entry;
  auto expected = model.begin();
  for (index.stepForward(&entry); index.keyFound(); index.stepForward(&entry), ++expected) {
    ASSERT_NE(expected, model.end());
    ASSERT_EQ(Item(testKeyValue(entry.key), entry.reference), *expected);
  }
  ASSERT_EQ(expected, model.end());
}

void expectSoundOnDisk(Tree& tree) {
  ASSERT_EQ(tree.index->close(), kIoOk);
  std::vector<std::string> faults;
  ASSERT_TRUE(checkIndexFile(tree.path, 10, true, &faults)) << tree.path << ": " << faults[0];
  ASSERT_EQ(countIndexKeys(tree.path, 10), static_cast<std::int64_t>(tree.model.size()));
  ASSERT_EQ(tree.index->open(tree.path, 10, true), kIoOk);
}

void change(Tree& tree, std::mt19937& random, unsigned insertPercent) {
  const std::uint32_t value = random() % 300;
  const auto reference = static_cast<std::int32_t>(1 + random() % 2000);
  if (random() % 100 < insertPercent) {
    const Item item(value, reference);
    const bool present = tree.model.count(item) != 0;
    ASSERT_EQ(tree.index->insertKey(item.second, testKey(item.first)), kIoOk);
    ASSERT_EQ(tree.index->keyFound(), !present);
    if (!present) tree.model.insert(item);
    return;
  }
  Item item(value, reference);
  auto at = tree.model.lower_bound(Item(value, 0));
  if (at != tree.model.end() && random() % 4 != 0) item = *at;
  const bool present = tree.model.count(item) != 0;
  ASSERT_EQ(tree.index->removeKey(item.second, testKey(item.first)), kIoOk);
  ASSERT_EQ(tree.index->keyFound(), present);
  if (present) tree.model.erase(tree.model.find(item));
}

TEST(SharedCacheModel, ThreeIndexesWithClosesReopensAndRecreates) {
  TempDir dir;
  ScriptedPrompts prompts;
  ScopedPrompts promptsScope(prompts);
  PageCache cache;
  ASSERT_EQ(cache.setup(), kIoOk);
  Tree trees[3];
  const char* names[] = {"LUMODAT.IDX", "LUMOABT.IDX", "LUMOBER.IDX"};
  for (int t = 0; t < 3; ++t) {
    trees[t].path = dir.path() + names[t];
    trees[t].index = std::make_unique<IndexFile>(cache);
    ASSERT_EQ(trees[t].index->create(trees[t].path, 10, true), kIoOk);
  }

  std::mt19937 random(20261220);
  constexpr int kBatches = 40;
  for (int batch = 0; batch < kBatches; ++batch) {
    SCOPED_TRACE(batch);
    const unsigned insertPercent = batch % 10 < 6 ? 65 : 35;
    for (int i = 0; i < 3000; ++i) {
      // Mostly one tree at a time, sometimes all three in a row as the
      // store does for one appointment.
      if (random() % 3 == 0) {
        for (Tree& tree : trees) ASSERT_NO_FATAL_FAILURE(change(tree, random, insertPercent));
      } else {
        ASSERT_NO_FATAL_FAILURE(change(trees[random() % 3], random, insertPercent));
      }
    }
    // One index leaves and comes back while the others keep their pages in
    // the cache, dirty ones included.
    Tree& moved = trees[random() % 3];
    switch (random() % 3) {
      case 0:
        ASSERT_EQ(moved.index->close(), kIoOk);
        ASSERT_EQ(moved.index->open(moved.path, 10, true), kIoOk);
        break;
      case 1:
        ASSERT_EQ(moved.index->open(moved.path, 10, true), kIoOk);  // open over open
        break;
      case 2:
        ASSERT_EQ(moved.index->create(moved.path, 10, true), kIoOk);
        moved.model.clear();
        break;
    }
    for (Tree& tree : trees) {
      SCOPED_TRACE(tree.path);
      ASSERT_NO_FATAL_FAILURE(expectSameAsModel(*tree.index, tree.model));
    }
    if (batch % 5 == 4) {
      for (Tree& tree : trees) ASSERT_NO_FATAL_FAILURE(expectSoundOnDisk(tree));
    }
  }
  for (Tree& tree : trees) ASSERT_NO_FATAL_FAILURE(expectSoundOnDisk(tree));
  EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
