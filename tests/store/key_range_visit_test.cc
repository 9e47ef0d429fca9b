// The store's key-range visitor and its record-number test: what code
// outside store/ walks the indexes with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "store_fixture.h"

namespace {

// Four appointments in two areas are the fixed data for walks over the store's key order. The
// tests compare what the visitor hands to a callback, going up and down from a start key, and
// probe record numbers at the edges of the file.
class KeyRangeVisitTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Area 1: Monday 08:00, 09:00, 10:00; area 2: Monday 09:00.
    for (const auto& [start, area, text] :
         {std::tuple{480, 1, "A8"}, {540, 1, "A9"}, {600, 1, "A10"}, {540, 2, "B9"}}) {
      // A zero number means the add failed; the fatal assertion then keeps the test body from
      // running on partial data.
      ASSERT_NE(add(makeAppointment(kMonday, static_cast<std::int16_t>(start), 30,
                                    static_cast<std::int16_t>(area), text)),
                0);
    }
  }

  // The texts of the area index's entries from area 1, Monday 09:00, in the
  // order visited, at most `limit` of them.
  std::vector<std::string> walk(AppointmentStore::KeyDirection direction, std::size_t limit) {
    std::vector<std::string> texts;
    EXPECT_TRUE(store_->useAreaIndex());
    // The start key need not be stored: it carries reference 0, so it sorts before the 09:00 entry
    // of area 1. Up therefore begins with A9, down with A8.
    EXPECT_EQ(store_->visitKeys(IndexKind::area, shortFirstKey(1, kMonday, 540, 0), direction,
                                [&](const IndexEntry& entry, const Appointment& a) {
                                  EXPECT_EQ(a.recordNumber, entry.reference);
                                  texts.push_back(a.record.textString());
                                  // The text is stored before the limit is tested, so limit 1
                                  // yields one text. Stopping this way still counts as done.
                                  return texts.size() < limit;
                                }),
              AppointmentStore::KeyWalk::done);
    return texts;
  }
};

TEST_F(KeyRangeVisitTest, WalksUpFromTheKeyAndDownFromJustBelowIt) {
  using D = AppointmentStore::KeyDirection;
  // Going up does not end with the area: B9 of area 2 follows A10.
  EXPECT_EQ(walk(D::up, 10), (std::vector<std::string>{"A9", "A10", "B9"}));
  EXPECT_EQ(walk(D::down, 10), (std::vector<std::string>{"A8"}));
  EXPECT_EQ(walk(D::up, 1), (std::vector<std::string>{"A9"}));
}

TEST_F(KeyRangeVisitTest, DownFromBeyondTheLastKeyStartsAtTheLast) {
  std::vector<std::int32_t> references;
  // The key for the day after Monday lies above all four entries, so the walk down must visit each
  // of them.
  ASSERT_EQ(store_->visitKeys(IndexKind::date, dateRangeKey(kMonday + 1, 0x00),
                              AppointmentStore::KeyDirection::down,
                              [&](const IndexEntry& entry, const Appointment&) {
                                references.push_back(entry.reference);
                                return true;
                              }),
            AppointmentStore::KeyWalk::done);
  EXPECT_EQ(references.size(), 4u);
}

TEST_F(KeyRangeVisitTest, HasRecordOnlyInsideTheFile) {
  EXPECT_FALSE(store_->hasRecord(0));
  EXPECT_FALSE(store_->hasRecord(-1));
  EXPECT_TRUE(store_->hasRecord(1));
  // The four adds in SetUp take records 1 to 4; record 0 is the file's header.
  EXPECT_TRUE(store_->hasRecord(4));
  EXPECT_FALSE(store_->hasRecord(5));
  EXPECT_FALSE(store_->hasRecord(std::int64_t{1} << 40));
}

}  // namespace
