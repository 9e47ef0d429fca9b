// The whole list of one area read from a damaged area index, as the list
// window does it: every line is there, or the list notices the damage and
// the window fills it anew from the range query. Never a short list
// without a sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "store/damaged_index_fixture.h"
#include "views/indexed_rows.h"
#include "views/list_rows.h"
#include "views/list_rows_fill.h"
#include "views/list_selection.h"

namespace {

AppointmentList wholeAreaQuery(std::int16_t area) {
  AppointmentList query;
  query.listKind = kListOneArea;
  query.period = kPeriodAll;
  query.firstDay = kAllFirstDay;
  query.lastDay = kAllLastDay;
  query.areaFrom = query.areaTo = area;
  return query;
}

std::vector<std::int32_t> filled(AppointmentStore& store, std::int16_t area) {
  AppointmentList query = wholeAreaQuery(area);
  ListRows rows;
  EXPECT_TRUE(fillListRows(store, query, {}, &rows));
  std::vector<std::int32_t> records;
  for (int i = 0; i < rows.count(); ++i) records.push_back(rows.recordAt(i));
  std::sort(records.begin(), records.end());
  return records;
}

// What the window ends up showing: the lines read from the index, or,
// where that cannot start or the lines read say the index went bad, the
// list filled anew.
std::vector<std::int32_t> shown(AppointmentStore& store, std::int16_t area) {
  AppointmentList query = wholeAreaQuery(area);
  ListRows rows;
  if (!startIndexedRows(store, query, &rows) || !rows.indexed()) return filled(store, area);
  std::vector<std::int32_t> records;
  for (int i = 0; i < rows.count(); ++i) records.push_back(rows.recordAt(i));
  if (rows.indexed()->stale() || rows.indexed()->damaged()) return filled(store, area);
  std::sort(records.begin(), records.end());
  return records;
}

class DamagedIndexWholeList : public damaged_index::DamagedAreaIndexFixture {};

TEST_P(DamagedIndexWholeList, EveryLineOrAFreshFill) {
  auto sound = AppointmentStore::openForReading(pristine_.path());
  ASSERT_NE(sound, nullptr);
  for (std::int16_t area = 1; area <= 3; ++area) {
    SCOPED_TRACE(area);
    auto store = openDamaged();
    ASSERT_NE(store, nullptr);
    const std::vector<std::int32_t> expected = filled(*sound, area);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown(*store, area), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedIndexWholeList,
                         ::testing::ValuesIn(damaged_index::areaIndexDamages()),
                         [](const ::testing::TestParamInfo<damaged_index::Damage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
