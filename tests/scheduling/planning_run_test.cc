// The planning run over a real store: which copies it makes, which count
// each carries, and where it stops.
#include "scheduling/planning_run.h"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>

#include "common/codepage.h"
#include "recurrence/recurrence_fixture.h"
#include "store/damaged_index_fixture.h"
#include "store/store_fixture.h"

namespace {

using namespace recurrence_test;
using K = RecurrenceKind;

// July 2024: the 1st, 8th, 15th, 22nd and 29th are Mondays.
const DayNumber kJuly1 = day(1, 7, 2024);

// Fixture for planning over a live store. A test adds seeds, runs the planner on `*store_`, and
// then checks the stored records as well as the report, because the run also rewrites the count of
// the seed itself.
class PlanningRun : public StoreFixture {
 protected:
  // Stores a seed with `rule` and returns its record number.
  std::int32_t addSeed(DayNumber date, const RecurrenceRule& r, std::int16_t start = -1,
                       const std::string& text = "Jour fixe") {
    // With the default start of -1, several seeds can share a day and area without clashing. Tests
    // about clashes pass a start such as 600 instead.
    Appointment a = makeAppointment(date, start, 30, 1, text);
    a.record.recurrence = r;
    return add(a);
  }
  // Fetches the record afresh, so changes made by a run are visible. If reading fails, the test is
  // marked failed but goes on with an appointment that has only its record number set.
  Appointment read(std::int32_t recordNumber) {
    Appointment a;
    a.recordNumber = recordNumber;
    EXPECT_TRUE(store_->readAppointment(&a));
    return a;
  }
  // (day of July, count) of every appointment after the seed, in date order.
  std::vector<std::pair<int, int>> copies(std::int32_t seed) {
    // The range runs from day 0 to the largest 32-bit value, so no date limit hides a stray copy.
    // Everything except the seed is returned, including other appointments a test has added.
    AppointmentList list;
    EXPECT_TRUE(store_->listByDate(list, 0, 2147483647));
    std::vector<std::pair<int, int>> out;
    for (const Appointment& a : list.entries()) {
      if (a.recordNumber == seed) continue;
      out.emplace_back(Calendar::dateOf(a.record.date).day, a.record.recurrence.count);
    }
    return out;
  }
  std::unique_ptr<Calendar> calendar_ = germanTestCalendar();
};

// One run of a weekly Monday series starting on 1 July. `expected` lists (day of July, count)
// pairs in date order, as copies() returns them.
struct WeeklyCase {
  const char* name;
  int count;
  int lastDayOfJuly;
  std::vector<std::pair<int, int>> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WeeklyCase& c, std::ostream* os) { *os << c.name; }

// StoreFixture already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class PlanningRunWeekly : public PlanningRun, public testing::WithParamInterface<WeeklyCase> {};

TEST_P(PlanningRunWeekly, CopiesAndCounts) {
  const WeeklyCase& c = GetParam();
  const std::int32_t seed = addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, c.count));
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store_, day(c.lastDayOfJuly, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  // The count moves from the seed to the last copy, so a later run continues from there and does
  // not repeat the series from the seed.
  EXPECT_EQ(read(seed).record.recurrence.count, 0);
  EXPECT_EQ(copies(seed), c.expected);
  EXPECT_EQ(report.created.size(), c.expected.size());
  EXPECT_TRUE(prompts_.shown().empty());
}

// Only the last copy carries what is left of the count. Five occurrences up to Sunday the 28th
// give the 8th, 15th and 22nd, and 5 - 3 = 2 stays on the 22nd. An unlimited series passes on -1
// unchanged. A count of three is used up on the 22nd, so the 29th gets no copy although it is
// within the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanningRunWeekly,
    testing::Values(WeeklyCase{"CountThree", 3, 29, {{8, 0}, {15, 0}, {22, 0}}},
                    WeeklyCase{"UnlimitedToMonday", -1, 29, {{8, 0}, {15, 0}, {22, 0}, {29, -1}}},
                    WeeklyCase{"UnlimitedToSunday", -1, 28, {{8, 0}, {15, 0}, {22, -1}}},
                    WeeklyCase{"CountFiveToSunday", 5, 28, {{8, 0}, {15, 0}, {22, 2}}}),
    [](const testing::TestParamInfo<WeeklyCase>& info) { return info.param.name; });

TEST_F(PlanningRun, CopiesKeepEveryFieldButDateAndCount) {
  const RecurrenceRule weekly = rule(K::Week, 1, 0, 0, kModeWorkdayAfter, 2);
  const std::int32_t seed = addSeed(kJuly1, weekly, 600, "Besprechung");
  // Read back before the run, so that the copy is compared with the fields as the store holds
  // them.
  const Appointment before = read(seed);
  PlanningReport report;
  ASSERT_EQ(planFromDateIndex(*store_, day(31, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  ASSERT_EQ(report.created.size(), 2u);
  const Appointment copy = read(report.created[1].recordNumber);
  EXPECT_EQ(copy.record.date, day(15, 7, 2024));
  EXPECT_EQ(copy.record.textString(), "Besprechung");
  EXPECT_EQ(copy.record.startTime, 600);
  EXPECT_EQ(copy.record.duration, before.record.duration);
  EXPECT_EQ(copy.record.area, before.record.area);
  EXPECT_EQ(copy.record.department, before.record.department);
  // The whole rule is compared, not just its kind. Two occurrences were asked for and two were
  // made, so the second copy ends with count 0.
  RecurrenceRule expected = weekly;
  expected.count = 0;
  EXPECT_EQ(copy.record.recurrence, expected);
}

TEST_F(PlanningRun, SecondRunWithTheSameDayCreatesNothing) {
  const std::int32_t seed = addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, -1));
  ASSERT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), nullptr),
            PlanningStatus::done);
  const auto afterFirst = copies(seed);
  // The second run still returns done rather than nothingToPlan: the copy on the 29th carries -1
  // and qualifies, but its next occurrence, 5 August, lies past the last day. The third run then
  // creates 5 and 12 August.
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  EXPECT_TRUE(report.created.empty());
  EXPECT_EQ(copies(seed), afterFirst);
  // A later day goes on from the copy that carries the count.
  ASSERT_EQ(planFromDateIndex(*store_, day(12, 8, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  ASSERT_EQ(report.created.size(), 2u);
  EXPECT_EQ(read(report.created[1].recordNumber).record.recurrence.count, -1);
}

TEST_F(PlanningRun, LastDayBeforeFirstOccurrenceChangesNothing) {
  // The first occurrence would be 8 July, after the last day of the 5th. The seed must keep its
  // full count of 3, or the series would lose occurrences without any copy being made.
  const std::int32_t seed = addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, 3));
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store_, day(5, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  EXPECT_TRUE(report.created.empty());
  EXPECT_EQ(read(seed).record.recurrence.count, 3);
  EXPECT_TRUE(report.seeds.empty());
}

TEST_F(PlanningRun, NothingQualifies) {
  addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, 0));  // count used up
  addSeed(day(1, 8, 2024), rule(K::Week, 1, 0, 0, kModeExact, -1));  // after the last day
  addSeed(kJuly1, RecurrenceRule{});  // no rule
  EXPECT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), nullptr),
            PlanningStatus::nothingToPlan);
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text, "Keine wiedervorzulegenden Termine markiert!");
  EXPECT_EQ(prompts_.shown()[0].caption, "Achtung!");
}

TEST_F(PlanningRun, SkipRuleWithoutWorkingDayStopsTheRun) {
  // Weekly on Sundays with Skip: every occurrence is free, so there is none.
  const std::int32_t skip = addSeed(day(7, 7, 2024), rule(K::Week, 1, 6, 0, kModeSkip, -1));
  // Dated one day after the Sunday seed, so the run would reach it second. Its untouched count
  // shows that the stop came before it.
  const std::int32_t later = addSeed(day(8, 7, 2024), rule(K::Week, 1, 0, 0, kModeExact, -1));
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), &report),
            PlanningStatus::stopped);
  EXPECT_EQ(read(skip).record.recurrence.count, 0);
  EXPECT_EQ(read(later).record.recurrence.count, -1);  // not processed
  EXPECT_TRUE(report.created.empty());
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].text, utf8ToAnsi("Kalendarium für gewählten Zeitraum ungültig!"));
  EXPECT_EQ(prompts_.shown()[0].caption, "Achtung!");
}

TEST_F(PlanningRun, RefusedStoreStopsTheRunAndKeepsWhatWasStored) {
  const std::int32_t seed = addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, -1), 600);
  // The copy on the 15th would clash; the questions give up.
  add(makeAppointment(day(15, 7, 2024), 600, 30, 1, "belegt"));
  // A Tuesday series that comes after the refused one in date order; its count of -1 must survive
  // the stop.
  const std::int32_t other = addSeed(day(2, 7, 2024), rule(K::Week, 1, 1, 0, kModeExact, -1));
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), &report),
            PlanningStatus::stopped);
  EXPECT_EQ(read(seed).record.recurrence.count, 0);
  ASSERT_EQ(report.created.size(), 1u);
  EXPECT_EQ(report.created[0].date, day(8, 7, 2024));
  EXPECT_EQ(read(other).record.recurrence.count, -1);
}

TEST_F(PlanningRun, ShortenedCopyDoesNotShortenTheNext) {
  // The copy on the 8th runs from 600 to 630 and meets the booking at 615, so shortening leaves 15
  // minutes. The copy on the 15th must have the 30 minutes of the seed again.
  addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, 3), 600);
  add(makeAppointment(day(8, 7, 2024), 615, 30, 1, "belegt"));
  questions_.answerClash(ClashChoice::shorten);
  PlanningReport report;
  ASSERT_EQ(planFromDateIndex(*store_, day(29, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  ASSERT_EQ(report.created.size(), 3u);
  EXPECT_EQ(read(report.created[0].recordNumber).record.duration, 15);
  EXPECT_EQ(read(report.created[1].recordNumber).record.duration, 30);
}

TEST_F(PlanningRun, SelectedAppointmentsInListOrder) {
  const std::int32_t first = addSeed(kJuly1, rule(K::Week, 1, 0, 0, kModeExact, 1), -1, "A");
  const std::int32_t second = addSeed(kJuly1, rule(K::Days, 1, 0, 0, kModeExact, 1), -1, "B");
  const std::int32_t plain = add(makeAppointment(kJuly1, -1, 5, 1, "ohne"));
  // B comes before A although it was stored later, so the order of the results shows that the list
  // decides. All entries are read before the run, so the repeated B still says count 1, yet it
  // must not yield a second copy.
  std::vector<Appointment> selected = {read(second), read(plain), read(first), read(second)};
  PlanningReport report;
  EXPECT_EQ(planSelected(*store_, selected, day(31, 7, 2024), calendar_.get(), &report),
            PlanningStatus::done);
  ASSERT_EQ(report.created.size(), 2u);
  EXPECT_EQ(report.created[0].date, day(2, 7, 2024));
  EXPECT_EQ(report.created[1].date, day(8, 7, 2024));

  EXPECT_EQ(planSelected(*store_, {read(plain)}, day(31, 7, 2024), calendar_.get(), &report),
            PlanningStatus::nothingToPlan);
}

// Over a date index whose item counts went bad (the stamps still saying
// it fits), the run plans every series the sound index holds: none is
// left out because the walk skipped its key.
struct DateIndexDamage {
  const char* name;
  int leafShift;  // added to the count of the first leaf with room
  int rootShift;  // added to the count of the root
};

void PrintTo(const DateIndexDamage& d, std::ostream* os) { *os << d.name; }

// Does not build on StoreFixture, because the test has to close the store, alter the index file
// and open it again.
class PlanningOverDamagedIndex : public testing::TestWithParam<DateIndexDamage> {
 protected:
  TempDir dir_;
  ScriptedPrompts prompts_;
  // Members are built in declaration order and destroyed in reverse, so `prompts_` must stay
  // declared before this one.
  ScopedPrompts scopedPrompts_{prompts_};
  std::unique_ptr<Calendar> calendar_ = germanTestCalendar();
};

TEST_P(PlanningOverDamagedIndex, PlansEverySeries) {
  namespace fs = std::filesystem;
  using damaged_index::Pages;
  {
    auto store = AppointmentStore::open(dir_.path());
    ASSERT_NE(store, nullptr);
    // 200 weekly series of one occurrence each, on 50 days.
    for (int i = 0; i < 200; ++i) {
      // Four series fall on each day. The latest seed is on kJuly1 + 49 and its occurrence on
      // kJuly1 + 56, so the last day of kJuly1 + 60 takes in all 200.
      Appointment a = makeAppointment(kJuly1 + i % 50, -1, 5, 1, "Serie");
      a.record.recurrence = rule(K::Week, 1, 0, 0, kModeExact, 1);
      ASSERT_TRUE(store->storeAppointment(a));
    }
    store->closeStore(false);
  }
  const std::string path = dir_.path() + kDateIndexName;
  // Kept so that the file time can be put back after the damage is written; otherwise the changed
  // time could give the index away as not fitting.
  const auto stamp = fs::last_write_time(path);
  std::string bytes = damaged_index::readBytes(path);
  Pages pages{bytes};
  const DateIndexDamage& damage = GetParam();
  if (damage.rootShift != 0) {
    pages.page(pages.root())[0] = static_cast<std::uint8_t>(pages.count(pages.root()) +
                                                            damage.rootShift);
  }
  if (damage.leafShift != 0) {
    std::int32_t leaf = 0;
    // A page with n items has n + 1 children, hence `<=`. The search ends at the first suitable
    // leaf, with 0 meaning none found yet.
    for (int i = 0; i <= pages.count(pages.root()) && leaf == 0; ++i) {
      const int count = pages.count(pages.child(pages.root(), i));
      // The altered count must stay within 40 to 80. With a shift of -6 a leaf of 46 items
      // qualifies and one of 45 does not; with +5, 75 is the most a leaf may hold.
      if (count + damage.leafShift >= 40 && count + damage.leafShift <= 80) {
        leaf = pages.child(pages.root(), i);
      }
    }
    ASSERT_NE(leaf, 0);
    pages.page(leaf)[0] = static_cast<std::uint8_t>(pages.count(leaf) + damage.leafShift);
  }
  damaged_index::writeBytes(path, bytes);
  fs::last_write_time(path, stamp);

  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  PlanningReport report;
  EXPECT_EQ(planFromDateIndex(*store, kJuly1 + 60, calendar_.get(), &report),
            PlanningStatus::done);
  // Each series has one occurrence, so seeds and copies must both number 200. A key skipped in the
  // walk would lower both figures.
  EXPECT_EQ(report.seeds.size(), 200u);
  EXPECT_EQ(report.created.size(), 200u);
}

// Each case damages a single page, as a shift of 0 leaves that kind of page alone. Lowering a
// count hides the last entries of the page, and in the root also the child behind them; raising it
// claims entries the leaf does not have.
INSTANTIATE_TEST_SUITE_P(
    Damages, PlanningOverDamagedIndex,
    testing::Values(DateIndexDamage{"LeafCountDown", -6, 0}, DateIndexDamage{"LeafCountUp", 5, 0},
                    DateIndexDamage{"RootCountDown", 0, -1}),
    [](const testing::TestParamInfo<DateIndexDamage>& info) { return info.param.name; });

}  // namespace
