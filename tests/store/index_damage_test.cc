// Damaged index files: every operation ends with an error code instead of
// a crash or an endless walk, the file is left as it was, and the checker
// names the page.
#include <gtest/gtest.h>

#include <functional>

#include "common/scripted_prompts.h"
#include "store/index_file.h"
#include "store/store_checker.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

class IndexDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cache_.setup(), kIoOk);
    IndexFile index(cache_);
    ASSERT_EQ(index.create(path(), 10, true), kIoOk);
    // Ascending keys: leaves 1, 2, 4, 5, 6 of 40 items, root 3.
    for (std::uint32_t k = 1; k <= 200; ++k) ASSERT_EQ(index.insertKey(k, testKey(k)), kIoOk);
    ASSERT_EQ(index.close(), kIoOk);
    good_ = fileBytes(path());
    ASSERT_EQ(int32At(good_, 8), 3);
  }

  std::string path() const { return dir_.path() + "LUMOABT.IDX"; }
  static std::size_t at(int page, int offset) { return page * 1525u + offset; }
  static std::size_t itemAt(int page, int item, int offset) {
    return at(page, 5 + (item - 1) * 19 + offset);
  }

  // Runs every operation on the damaged file; each must fail with `code`
  // or succeed, and the scans must end. The changes are made at `key`,
  // whose path leads through the damage, so they must leave the file as
  // it was.
  void expectContained(IoCode code, std::uint32_t key = 100) {
    const std::vector<std::uint8_t> damaged = fileBytes(path());
    IndexFile index(cache_);
    const IoCode opened = index.open(path(), 10, true);
    if (opened != kIoOk) {
      EXPECT_EQ(opened, code);
    } else {
      IndexEntry entry;
      int failures = 0;
      auto count = [&](IoCode result) {
        if (result != kIoOk) {
          EXPECT_EQ(result, code);
          EXPECT_FALSE(index.status().ioOk);
          ++failures;
        }
      };
      int steps = 0;
      for (count(index.stepForward(&entry)); index.keyFound() && steps < 1000; ++steps) {
        count(index.stepForward(&entry));
      }
      EXPECT_LT(steps, 1000);
      for (count(index.stepBack(&entry)), steps = 0; index.keyFound() && steps < 1000; ++steps) {
        count(index.stepBack(&entry));
      }
      for (std::uint32_t k : {0u, 1u, 60u, 120u, 199u, 250u}) {
        count(index.seekFirstNotBelow(testKey(k), &entry));
        std::int32_t reference = 0;
        count(index.findExact(testKey(k), &reference));
      }
      const int before = failures;
      count(index.insertKey(500, testKey(key)));
      count(index.removeKey(static_cast<std::int32_t>(key), testKey(key)));
      EXPECT_EQ(failures, before + 2);
      index.close();
    }
    EXPECT_EQ(fileBytes(path()), damaged);
    // Every failure asked the retry question with the number and the name.
    ASSERT_FALSE(prompts_.shown().empty());
    EXPECT_EQ(prompts_.shown()[0].caption,
              "Unbekannter Fehler (" + std::to_string(code) + ") - Wiederholen?");
    EXPECT_EQ(prompts_.shown()[0].text, path());
  }

  std::string firstFault() const {
    std::vector<std::string> faults;
    EXPECT_FALSE(checkIndexFile(path(), 10, true, &faults));
    return faults.empty() ? "" : faults[0];
  }

  TempDir dir_;
  ScriptedPrompts prompts_;
  ScopedPrompts promptsScope_{prompts_};
  PageCache cache_;
  std::vector<std::uint8_t> good_;
};

TEST_F(IndexDamageTest, SoundFileHasNoFaults) {
  std::vector<std::string> faults;
  EXPECT_TRUE(checkIndexFile(path(), 10, true, &faults));
  EXPECT_EQ(countIndexKeys(path(), 10), 200);
}

TEST_F(IndexDamageTest, ItemCountAboveEighty) {
  std::vector<std::uint8_t> bytes = good_;
  bytes[at(2, 0)] = 85;
  writeFileBytes(path(), bytes);
  EXPECT_EQ(firstFault(), path() + ": Seite 2: 85 Eintr\xE4ge (h\xF6" "chstens 80)");
  expectContained(kIoDamagedFile, 60);
}

TEST_F(IndexDamageTest, ChildPageBeyondTheEnd) {
  std::vector<std::uint8_t> bytes = good_;
  putInt32At(&bytes, itemAt(3, 2, 4), 99);
  writeFileBytes(path(), bytes);
  EXPECT_EQ(firstFault(),
            path() + ": Seite 3: Verweis auf Seite 99 au\xDF" "erhalb der Datei");
  expectContained(kIoDamagedFile);
}

TEST_F(IndexDamageTest, PageThatPointsBackToAnAncestor) {
  std::vector<std::uint8_t> bytes = good_;
  // Leaf 4 (keys 83..122) becomes an inner page whose children lead back
  // to the root.
  for (int i = 0; i <= 40; ++i) {
    putInt32At(&bytes, i == 0 ? at(4, 1) : itemAt(4, i, 4), 3);
  }
  writeFileBytes(path(), bytes);
  EXPECT_EQ(firstFault(), path() + ": Seite 4: Seite 3 wird mehrfach erreicht");
  expectContained(kIoDamagedFile);
}

TEST_F(IndexDamageTest, RootOutsideTheFile) {
  std::vector<std::uint8_t> bytes = good_;
  putInt32At(&bytes, 8, 40);
  writeFileBytes(path(), bytes);
  EXPECT_EQ(firstFault(), path() + ": Dateikopf: Verweis auf Seite 40 au\xDF" "erhalb der Datei");
  expectContained(kIoDamagedFile);
}

TEST_F(IndexDamageTest, ForeignPageSizeInTheHeader) {
  std::vector<std::uint8_t> bytes = good_;
  bytes[12] = 0x10;
  writeFileBytes(path(), bytes);
  EXPECT_NE(firstFault().find("Satzl\xE4nge"), std::string::npos);
  expectContained(kIoPageSizeMismatch);
}

TEST_F(IndexDamageTest, TruncatedFileAndBrokenFreeList) {
  std::vector<std::uint8_t> bytes = good_;
  bytes.resize(5 * 1525);  // page 5 and 6 are gone
  writeFileBytes(path(), bytes);
  EXPECT_NE(firstFault().find("Verweis auf Seite 5 au\xDF" "erhalb der Datei"), std::string::npos);
  expectContained(kIoDamagedFile);

  bytes = good_;
  putInt32At(&bytes, 0, 3);  // the root on the free list
  putInt32At(&bytes, 4, 1);
  putInt32At(&bytes, at(3, 0), -1);
  writeFileBytes(path(), bytes);
  std::vector<std::string> faults;
  EXPECT_FALSE(checkIndexFile(path(), 10, true, &faults));
}

TEST_F(IndexDamageTest, KeysOutOfOrderAndUnderfilledPages) {
  std::vector<std::uint8_t> bytes = good_;
  std::swap(bytes[itemAt(1, 5, 9 + 3)], bytes[itemAt(1, 6, 9 + 3)]);
  bytes[at(2, 0)] = 30;
  writeFileBytes(path(), bytes);
  std::vector<std::string> faults;
  EXPECT_FALSE(checkIndexFile(path(), 10, true, &faults));
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0], path() + ": Seite 1: Eintr\xE4ge 5 und 6 nicht aufsteigend");
  EXPECT_EQ(faults[1], path() + ": Seite 2: nur 30 Eintr\xE4ge (mindestens 40)");
}

}  // namespace
