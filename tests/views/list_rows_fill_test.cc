// The compact lines of a list window against the store's own lists: a text
// search made in one pass over the file finds the same appointments in the
// same order as the store's search, also where texts carry umlauts (stored
// in the DOS character set) and the pattern is plain ASCII; and a line put
// into the lines goes where AppointmentList puts it, among equals too.
#include <gtest/gtest.h>

#include <random>

#include "common/character_set.h"
#include "store/store_fixture.h"
#include "views/list_rows.h"
#include "views/list_rows_fill.h"
#include "views/list_selection.h"
#include "views/text_search.h"

namespace {

class ListRowsFillTest : public StoreFixture {
 protected:
  std::vector<std::int32_t> storeSearch(const std::string& typed, bool ignoreCase) {
    AppointmentList list;
    EXPECT_TRUE(listByText(*store_, list, compilePattern(typed, ignoreCase), ignoreCase));
    std::vector<std::int32_t> records;
    for (const Appointment& a : list.entries()) records.push_back(a.recordNumber);
    return records;
  }
  std::vector<std::int32_t> rowSearch(const std::string& typed, bool ignoreCase) {
    AppointmentList query;
    query.textFilter = compilePattern(typed, ignoreCase).bytes;
    query.hasTextFilter = true;
    query.ignoreCase = ignoreCase;
    query.listKind = kListAll;
    ListRows rows;
    EXPECT_TRUE(fillListRows(*store_, query, {}, &rows));
    std::vector<std::int32_t> records;
    for (int i = 0; i < rows.count(); ++i) records.push_back(rows.recordAt(i));
    return records;
  }
};

TEST_F(ListRowsFillTest, ASearchFindsWhatTheStoreFindsInItsOrder) {
  // Windows-1252: M\xFCller is Müller, Stra\xDF" "e is Straße.
  const char* texts[] = {"Herr M\xFCller kommt", "Mueller", "MULLER", "m\xFCller",
                         "Stra\337e fegen", "Muller", "Herr M\xFCller kommt", "Maier"};
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      // The same day and time for all: the order among them is by text, then
      // by record number.
      ASSERT_NE(add(makeAppointment(kMonday + round, -1, 5, 1, text)), 0);
    }
  }
  // A DOS box-drawing character, which the conversion turns into "?".
  const std::int32_t boxed = add(makeAppointment(kMonday, -1, 5, 1, "Rahmen a-b"));
  std::uint8_t image[AppointmentRecord::kSize];
  ASSERT_EQ(store_->dataFile().readRecord(boxed, image), kIoOk);
  image[9 + 7] = 0xB3;
  ASSERT_EQ(store_->dataFile().writeRecord(boxed, image), kIoOk);
  for (CharacterSet set : {CharacterSet::ascii, CharacterSet::ansi}) {
    ScopedCharacterSet scoped(set);
    for (const char* typed : {"m^ller", "M\xFCller", "m\xDC" "ller", "ller", "#", "stra\xDF", "##",
                              "herr#kommt", "a?b", "n a", "^?"}) {
      for (bool ignoreCase : {true, false}) {
        SCOPED_TRACE(std::string(typed) + (ignoreCase ? " ignoring case" : ""));
        EXPECT_EQ(rowSearch(typed, ignoreCase), storeSearch(typed, ignoreCase));
      }
    }
  }
}

TEST_F(ListRowsFillTest, InsertedLinesGoWhereTheListPutsThem) {
  std::mt19937 random(7);
  AppointmentList list;
  ListRows rows;
  const std::vector<std::string> texts = {"A", "B", "AB", "", "B"};
  for (int i = 0; i < 300; ++i) {
    const int hour = static_cast<int>(random() % 3);
    Appointment a = makeAppointment(kMonday + static_cast<int>(random() % 3),
                                    hour == 2 ? std::int16_t{-1} : static_cast<std::int16_t>(600 + hour * 60),
                                    5, static_cast<std::int16_t>(random() % 2),
                                    texts[random() % texts.size()]);
    ASSERT_TRUE(store_->addNew(&a));
    ASSERT_TRUE(list.insert(a));
    ASSERT_TRUE(rows.reserveFor(a.recordNumber));
    const int row = rows.insertPosition(a.record, [this](std::int32_t n, AppointmentRecord* r) {
      Appointment stored;
      stored.recordNumber = n;
      if (!store_->readAppointment(&stored)) return false;
      *r = stored.record;
      return true;
    });
    rows.insertAt(row, ListRow{a.recordNumber, a.record.date, a.record.startTime, 0});
    if (i % 7 == 3) {
      // Now and then one goes again, found by its keys.
      const Appointment& gone = list.at(static_cast<int>(random() % list.count()));
      const int at = rows.find(gone.recordNumber, gone.record.date, gone.record.startTime);
      ASSERT_EQ(at, list.indexOfRecord(gone.recordNumber));
      rows.removeAt(at);
      list.removeAt(at);
    }
  }
  ASSERT_EQ(rows.count(), list.count());
  for (int i = 0; i < list.count(); ++i) EXPECT_EQ(rows.recordAt(i), list.at(i).recordNumber) << i;
}

}  // namespace

namespace {

// A list of all time is made in one pass over the file and sorted there; it
// must give the lines the range query gives, ties and texts that share a
// long beginning included, with packed keys and with the comparison sort
// that a time the packing cannot hold falls back to.
class WholeListRowsTest : public ListRowsFillTest,
                          public ::testing::WithParamInterface<bool> {};

TEST_P(WholeListRowsTest, OnePassGivesTheRangeQuerysLines) {
  std::mt19937 random(7);
  const char* texts[] = {"Besprechung A", "Besprechung B", "Besprechung", "Besprechun",
                         "Besprechung A", "Z", "", "Besprechung\xE4"};
  for (int i = 0; i < 400; ++i) {
    const int day = static_cast<int>(random() % 9);
    const std::int16_t time = random() % 3 == 0 ? -1 : static_cast<std::int16_t>(480 + 5 * (random() % 3));
    Appointment a = makeAppointment(kMonday + day, time, 5, static_cast<std::int16_t>(random() % 3),
                                    texts[random() % 8], static_cast<std::int16_t>(random() % 3));
    ASSERT_TRUE(store_->addNew(&a));
  }
  if (GetParam()) {
    // A damaged start time, outside what the packed key holds.
    Appointment odd = makeAppointment(kMonday + 4, -7, 5, 1, "kaputt");
    ASSERT_TRUE(store_->addNew(&odd));
  }
  for (int kind : {kListAll, kListOneDepartment, kListOneArea}) {
    SCOPED_TRACE(kind);
    const auto lines = [&](std::int32_t first, std::int32_t last) {
      AppointmentList query;
      query.listKind = kind;
      query.firstDay = first;
      query.lastDay = last;
      query.departmentFrom = query.areaFrom = 1;
      ListRows rows;
      EXPECT_TRUE(fillListRows(*store_, query, {}, &rows));
      std::vector<std::int32_t> records;
      for (int i = 0; i < rows.count(); ++i) records.push_back(rows.recordAt(i));
      return records;
    };
    const std::vector<std::int32_t> scanned = lines(kAllFirstDay, kAllLastDay);
    EXPECT_GT(scanned.size(), 100u);
    EXPECT_EQ(scanned, lines(kAllFirstDay + 1, kAllLastDay - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, WholeListRowsTest, ::testing::Values(false, true));

}  // namespace
