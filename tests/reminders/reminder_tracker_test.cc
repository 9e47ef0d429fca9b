// The reminders of a run against a real store: changes and deletions before
// the reminder, jumps of the clock, once per run, and the reads that stay on
// the date index.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "common/fault_file_system.h"
#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "reminders/reminder_schedule.h"
#include "reminders/reminder_tracker.h"
#include "reminders/scripted_clock.h"
#include "store/appointment_store.h"
#include "support/temp_dir.h"

namespace {

// Drives a ReminderTracker over a real AppointmentStore with a clock the tests set by hand. A test
// stores appointments, starts the tracker at some moment, then moves the clock and compares the
// texts takeDue hands out; changes go through the store, and the tracker is not told of them by
// the test. The fixed day, 24.12.2026, is the base of all moments here. Later tests put a
// FaultFileSystem below the store to make reads fail or to count them.
const std::int32_t kDay = Calendar::dayNumberOf(24, 12, 2026);

// Moments count seconds, while the calendar conversion takes minutes of the day; tests therefore
// add plain seconds to the result, such as "+ 30".
LocalMoment at(int hour, int minute, std::int32_t day = kDay) {
  return localMoment(day, hour * 60 + minute);
}

class ReminderTrackerTest : public ::testing::Test {
 protected:
  ReminderTrackerTest() : scope_(recorder_) {
    store_ = AppointmentStore::open(dir_.path());
  }
  // The tracker goes first, because it works on the store and the clock. Left to the implicit
  // order, clock_, declared after it, would be destroyed before it, and the store would be closed
  // under it.
  ~ReminderTrackerTest() override {
    tracker_.reset();
    if (store_) store_->closeStore(false);
  }

  // Gives back the record number, by which a test later reads the same appointment again to change
  // or delete it.
  std::int32_t add(std::int32_t day, int start, const std::string& text) {
    Appointment a = Appointment::makeNew(day, 0);
    a.record.startTime = static_cast<std::int16_t>(start);
    a.record.duration = 30;
    a.record.setText(text);
    EXPECT_TRUE(store_->storeAppointment(a));
    return a.recordNumber;
  }
  // Tests change a fresh copy read from the store, so the stored object carries the record's
  // present state and not the one from when it was added.
  Appointment read(std::int32_t record) {
    Appointment a;
    a.recordNumber = record;
    EXPECT_TRUE(store_->readAppointment(&a));
    return a;
  }
  // The clock has to be set before the tracker is made, since the moment of the start decides
  // which reminders are already past and stay silent.
  void start(LocalMoment now, const ReminderSettings& settings = ReminderSettings()) {
    clock_.set(now);
    tracker_ = std::make_unique<ReminderTracker>(*store_, settings, clock_);
  }
  // The texts handed out at `now`, "!" in front of late ones.
  std::vector<std::string> takeAt(LocalMoment now) {
    // The clock is moved without any notice to the tracker; it finds out about a jump only when
    // asked for what is due.
    clock_.set(now);
    std::vector<std::string> texts;
    for (const FiredReminder& r : tracker_->takeDue())
      texts.push_back((r.late ? "!" : "") + r.appointment.record.textString());
    return texts;
  }

  TempDir dir_;
  ScriptedPrompts recorder_;
  ScopedPrompts scope_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<ReminderTracker> tracker_;
  ScriptedReminderClock clock_;
};

using Texts = std::vector<std::string>;

// With the default settings the three fall due at 08:00 (untimed), 09:45 (10:00 less 15) and
// 23:45, the last one for an appointment that belongs to the next day.
TEST_F(ReminderTrackerTest, EachReminderOnceAtItsMoment) {
  add(kDay, 10 * 60, "Zehn");
  add(kDay, -1, "Ganztags");
  add(kDay + 1, 0, "Mitternacht");
  start(at(7, 0));
  // A wake time is a moment on the wall clock, not a length of time, so it can be compared
  // directly with the due moment.
  EXPECT_EQ(tracker_->nextWake(), at(8, 0));
  EXPECT_EQ(takeAt(at(7, 59)), Texts{});
  EXPECT_EQ(takeAt(at(8, 0)), Texts{"Ganztags"});
  EXPECT_EQ(tracker_->nextWake(), at(9, 45));
  EXPECT_EQ(takeAt(at(9, 45)), Texts{"Zehn"});
  EXPECT_EQ(takeAt(at(9, 50)), Texts{});
  EXPECT_EQ(takeAt(at(23, 45)), Texts{"Mitternacht"});
  EXPECT_EQ(takeAt(at(23, 59)), Texts{});
}

TEST_F(ReminderTrackerTest, AChangeBeforeTheReminderMovesIt) {
  const std::int32_t record = add(kDay, 10 * 60, "Besprechung");
  start(at(9, 0));
  Appointment a = read(record);
  a.record.startTime = 11 * 60;
  ASSERT_TRUE(store_->storeAppointment(a));
  // No takeDue lies between the change and this question: the new due moment has to be known as
  // soon as the store has accepted the change.
  EXPECT_EQ(tracker_->nextWake(), at(10, 45));
  EXPECT_EQ(takeAt(at(9, 45)), Texts{});
  EXPECT_EQ(takeAt(at(10, 45)), Texts{"Besprechung"});
  // A change that keeps the moment is not reminded again.
  a = read(record);
  // What was handed out is remembered together with its moment. A new text leaves the moment at
  // 10:45, so it stays silent; a new start at 14:00 gives 13:45 and is handed out again.
  a.record.setText("Besprechung neu");
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(takeAt(at(10, 46)), Texts{});
  // Moved to later, it is reminded at its new moment.
  a = read(record);
  a.record.startTime = 14 * 60;
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(takeAt(at(13, 45)), Texts{"Besprechung neu"});
}

TEST_F(ReminderTrackerTest, AnAppointmentAddedWhileRunningIsReminded) {
  start(at(9, 0));
  add(kDay, 12 * 60, "Neu");
  add(kDay, 9 * 60 + 5, "Schon vorbei");  // due 08:50, before now
  EXPECT_EQ(takeAt(at(11, 45)), Texts{"Neu"});
}

TEST_F(ReminderTrackerTest, ASuspendShowsWhatWasMissedOnceAndLate) {
  add(kDay, 10 * 60, "Zehn");
  add(kDay, 11 * 60, "Elf");
  add(kDay, 15 * 60, "Drei");
  start(at(9, 0));
  // Half a minute after the due moment is an ordinary delay and gets no late mark.
  EXPECT_EQ(takeAt(at(9, 45, kDay) + 30), Texts{"Zehn"});  // in time
  // "Elf" fell due at 10:45, more than three hours before this reading. It comes once, marked
  // late, and "Drei" keeps its own moment.
  EXPECT_EQ(takeAt(at(14, 0)), Texts{"!Elf"});              // woke up
  EXPECT_EQ(takeAt(at(14, 1)), Texts{});
  EXPECT_EQ(takeAt(at(14, 45)), Texts{"Drei"});
}

TEST_F(ReminderTrackerTest, TheClockGoingBackRemindsNothingTwice) {
  add(kDay, 10 * 60, "Zehn");
  add(kDay, 11 * 60, "Elf");
  start(at(9, 0));
  EXPECT_EQ(takeAt(at(9, 45)), Texts{"Zehn"});
  // The jump back must not make the tracker forget "Zehn", whose moment of 09:45 now lies ahead a
  // second time.
  EXPECT_EQ(takeAt(at(8, 0)), Texts{});  // set back by an hour and more
  // Due at 08:45, which was past when the run began at 09:00. It still counts, since the clock now
  // stands at 08:00.
  add(kDay, 9 * 60, "Neun");              // due 08:45, ahead again now
  EXPECT_EQ(takeAt(at(8, 45)), Texts{"Neun"});
  EXPECT_EQ(takeAt(at(9, 50)), Texts{});  // "Zehn" was shown before the jump
  EXPECT_EQ(takeAt(at(10, 45)), Texts{"Elf"});
}

// Late reminders come in the order of their moments: "Morgen" was due at 08:00 on the second day,
// the other at 09:45 on the fourth. Five minutes past already counts as late here, while the table
// below has one minute past as in time.
TEST_F(ReminderTrackerTest, TheClockGoingForwardLeavesNothingOut) {
  add(kDay + 3, 10 * 60, "In drei Tagen");
  add(kDay + 1, -1, "Morgen");
  start(at(9, 0));
  // Set forward by three days: both passed reminders once, late.
  EXPECT_EQ(takeAt(at(9, 50, kDay + 3)), Texts({"!Morgen", "!In drei Tagen"}));
  EXPECT_EQ(takeAt(at(9, 51, kDay + 3)), Texts{});
}

// The first appointment was due at 08:45, a quarter of an hour before the start, so it must not
// appear. The second lies days ahead and is reached only if the tracker keeps asking to be woken
// and reads further days.
TEST_F(ReminderTrackerTest, BeyondTheFirstStretchAndNotBeforeTheStart) {
  add(kDay, 9 * 60, "Vor dem Start");
  add(kDay + 5, 8 * 60, "Spaeter");
  start(at(9, 0));
  LocalMoment now = at(9, 0);
  std::vector<std::string> all;
  // Waking at each moment the tracker asks for, as the program does.
  while (now < at(8, 0, kDay + 5)) {
    // The step is at least one second, so the loop ends even if the tracker names a moment that is
    // not after now.
    now = std::max(tracker_->nextWake(), now + 1);
    for (const std::string& t : takeAt(now)) all.push_back(t);
  }
  EXPECT_EQ(all, Texts{"Spaeter"});
}

TEST_F(ReminderTrackerTest, NewSettingsTakeEffect) {
  const std::int32_t record = add(kDay, 10 * 60, "Zehn");
  add(kDay, -1, "Ganztags");
  start(at(7, 0));
  ReminderSettings s;
  s.minutesBefore = 60;
  s.untimedTime = 7 * 60 + 30;
  // The new lead and time apply to appointments the tracker already knows: the untimed one moves
  // from 08:00 to 07:30, the timed one from 09:45 to 09:00.
  tracker_->setSettings(s);
  EXPECT_EQ(takeAt(at(7, 30)), Texts{"Ganztags"});
  EXPECT_EQ(takeAt(at(9, 0)), Texts{"Zehn"});
  s.enabled = false;
  tracker_->setSettings(s);
  Appointment a = read(record);
  // With the lead of 60 minutes this would be due at 11:00, so at 12:00 only the switched-off
  // setting keeps it silent.
  a.record.startTime = 12 * 60;
  ASSERT_TRUE(store_->storeAppointment(a));
  EXPECT_EQ(takeAt(at(12, 0)), Texts{});
}

// One appointment "T", the tracker started at 07:00 on 24.12.2026 (the day
// before Christmas, a holiday), then perhaps a change at 07:30, then the
// clock read at the moments given, in order (they may go back): what each
// reading hands out ("!" marks late).
struct Scenario {
  const char* name;
  int dayOffset;  // of the appointment, from 24.12.2026
  int start;      // -1 untimed
  enum Change { none, moveTo, remove } change;
  // Read only when the change is moveTo; -1 makes the appointment untimed.
  int newStart;
  // An empty text means that the reading must hand out nothing. Minutes from 1440 on lie on the
  // following days.
  std::vector<std::pair<int, const char*>> readings;  // minutes from 24.12. 00:00
};

// The fixture already brings a gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class TrackerScenarioTest : public ReminderTrackerTest,
                            public ::testing::WithParamInterface<Scenario> {};

TEST_P(TrackerScenarioTest, HandsOutWhatIsDue) {
  const Scenario& c = GetParam();
  const std::int32_t record = add(kDay + c.dayOffset, c.start, "T");
  start(at(7, 0));
  if (c.change != Scenario::none) {
    // The change happens at 07:30 on the tracker's clock, so a new due moment before that is
    // already past when it appears.
    clock_.set(at(7, 30));
    Appointment a = read(record);
    if (c.change == Scenario::moveTo) a.record.startTime = static_cast<std::int16_t>(c.newStart);
    else a.deleteMark = 1;
    ASSERT_TRUE(store_->storeAppointment(a));
  }
  for (const auto& [minute, expected] : c.readings) {
    const Texts got = takeAt(localMoment(kDay, 0) + minute * 60);
    EXPECT_EQ(got, *expected ? Texts{expected} : Texts{})
        << "at minute " << minute << " of 24.12.";
  }
}

constexpr int kH = 60;
constexpr int kNextDay = 1440;

// Row MovedIntoThePast: the new start 07:40 less 15 gives 07:25, before the change at 07:30, so
// neither reading shows it. Row BeforeTheStartOfTheRun: 07:10 less 15 gives 06:55, before the
// start at 07:00. Row ClockJumpsForwardPastTheStart shows that a missed reminder still comes,
// marked late, when the appointment itself is over.
const Scenario kScenarios[] = {
    {"Timed", 0, 10 * kH, Scenario::none, 0, {{9 * kH + 44, ""}, {9 * kH + 45, "T"}, {9 * kH + 46, ""}}},
    {"Untimed", 0, -1, Scenario::none, 0, {{8 * kH - 1, ""}, {8 * kH, "T"}, {23 * kH, ""}}},
    {"UntimedTomorrowNotToday", 1, -1, Scenario::none, 0, {{8 * kH, ""}, {kNextDay + 8 * kH, "T"}}},
    {"AcrossMidnight", 1, 10, Scenario::none, 0, {{23 * kH + 54, ""}, {23 * kH + 55, "T"}, {kNextDay + 10, ""}}},
    {"OnTheHoliday", 1, 11 * kH, Scenario::none, 0, {{kNextDay + 10 * kH + 45, "T"}}},
    {"MovedBeforeTheReminder", 0, 10 * kH, Scenario::moveTo, 11 * kH, {{9 * kH + 45, ""}, {10 * kH + 45, "T"}}},
    {"MovedEarlier", 0, 10 * kH, Scenario::moveTo, 8 * kH, {{7 * kH + 45, "T"}, {9 * kH + 45, ""}}},
    {"MovedIntoThePast", 0, 10 * kH, Scenario::moveTo, 7 * kH + 40, {{7 * kH + 31, ""}, {10 * kH, ""}}},
    {"MadeUntimed", 0, 10 * kH, Scenario::moveTo, -1, {{8 * kH, "T"}, {9 * kH + 45, ""}}},
    {"DeletedBeforeTheReminder", 0, 10 * kH, Scenario::remove, 0, {{9 * kH + 45, ""}, {23 * kH, ""}}},
    {"ClockJumpsForward", 0, 10 * kH, Scenario::none, 0, {{9 * kH, ""}, {12 * kH, "!T"}, {12 * kH + 1, ""}}},
    {"ClockJumpsForwardPastTheStart", 0, 10 * kH, Scenario::none, 0, {{kNextDay + 9 * kH, "!T"}}},
    {"ClockJumpsBackAfterwards", 0, 10 * kH, Scenario::none, 0, {{9 * kH + 45, "T"}, {8 * kH, ""}, {9 * kH + 45, ""}}},
    {"ClockJumpsBackBefore", 0, 10 * kH, Scenario::none, 0, {{9 * kH, ""}, {7 * kH + 10, ""}, {9 * kH + 45, "T"}}},
    {"JustInsideTheLateMargin", 0, 10 * kH, Scenario::none, 0, {{9 * kH + 46, "T"}}},
    {"BeforeTheStartOfTheRun", 0, 7 * kH + 10, Scenario::none, 0, {{7 * kH + 5, ""}, {8 * kH, ""}}},
};

INSTANTIATE_TEST_SUITE_P(Table, TrackerScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderTrackerTest, WhileTheStoreMayNotBeReadOnlyWhatWasReadIsHandedOut) {
  add(kDay, 10 * 60, "Heute");
  add(kDay + 3, 10 * 60, "In drei Tagen");  // beyond the first stretch read
  start(at(9, 0));
  clock_.set(at(9, 50, kDay + 3));
  std::vector<std::string> texts;
  // The argument false forbids reading the store. "Heute" was read ahead and can be given out; the
  // other one must neither appear nor be lost, and comes with the next call that may read.
  for (const FiredReminder& r : tracker_->takeDue(false)) texts.push_back(r.appointment.record.textString());
  EXPECT_EQ(texts, Texts{"Heute"});
  EXPECT_EQ(takeAt(at(9, 50, kDay + 3)), Texts{"!In drei Tagen"});
}

TEST_F(ReminderTrackerTest, AFailedReadIsTriedAgainAfterAWhile) {
  add(kDay + 3, 10 * 60, "In drei Tagen");
  // The store is closed and opened again so that its files are opened through the faulty file
  // system.
  ASSERT_TRUE(store_->closeStore(false));
  PosixFileSystem posix;
  FaultFileSystem faulty(posix);
  ScopedFileSystem scope(faulty);
  store_ = AppointmentStore::open(dir_.path());
  ASSERT_NE(store_, nullptr);
  start(at(9, 0));
  // Prompts from before the fault are dropped, so the count below holds only questions caused by
  // the failed read.
  recorder_.clear();
  faulty.failAt(FaultFileSystem::Op::read, 1, kIoReadFault, 1000000);
  EXPECT_EQ(takeAt(at(9, 45, kDay + 3)), Texts{});
  const std::size_t asked = recorder_.shown().size();
  EXPECT_GE(asked, 1u);  // the retry question, answered Cancel
  // The failure postpones the next attempt instead of repeating it at once, which would bring up
  // the retry question on every check. At 09:47 the wait is still running; by 09:51 it is over and
  // the missed reminder arrives late.
  EXPECT_EQ(tracker_->nextWake(), at(9, 45, kDay + 3) + ReminderTracker::kReadRetry);
  EXPECT_EQ(takeAt(at(9, 47, kDay + 3)), Texts{});
  EXPECT_EQ(recorder_.shown().size(), asked);  // not asked again so soon
  faulty.reset();
  EXPECT_EQ(takeAt(at(9, 51, kDay + 3)), Texts{"!In drei Tagen"});
  // Tracker and store must go before the local file system they were opened on. The fixture's
  // destructor runs later and then finds no store to close.
  tracker_.reset();
  store_->closeStore(false);
  store_.reset();
}

TEST_F(ReminderTrackerTest, TheScheduleReadsOnlyTheDaysAroundTheWindow) {
  // A year of appointments, one every few hours.
  for (int i = 0; i < 1200; ++i) {
    Appointment a = Appointment::makeNew(kDay - 150 + i / 4, 0);
    // Four appointments a day at 01:00, 06:00, 11:00 and 16:00, spread over 300 days from 150 days
    // before the test day. Less the lead of 15 minutes, four reminders fall into the window.
    a.record.startTime = static_cast<std::int16_t>((i % 4) * 300 + 60);
    a.record.duration = 5;
    a.record.setText("T" + std::to_string(i));
    ASSERT_TRUE(store_->addNew(&a));
  }
  ASSERT_TRUE(store_->closeStore(false));
  PosixFileSystem posix;
  FaultFileSystem counting(posix);
  ScopedFileSystem scope(counting);
  store_ = AppointmentStore::open(dir_.path());
  ASSERT_NE(store_, nullptr);
  // Only reads made by the query are to be counted, not those for opening the store.
  counting.reset();
  std::vector<DueReminder> due;
  ASSERT_TRUE(remindersDueIn(*store_, ReminderSettings(), at(0, 0), at(23, 59), &due));
  ASSERT_EQ(due.size(), 4u);  // 00:45, 05:45, 10:45, 15:45
  EXPECT_EQ(isoMomentText(due[0].due), "2026-12-24 00:45");
  EXPECT_EQ(isoMomentText(due[3].due), "2026-12-24 15:45");
  // The day itself and the lead into the next day; far from 1200 records.
  EXPECT_GT(counting.count(FaultFileSystem::Op::read), 0);
  // A walk through all records would exceed this bound; a search by date touches only a few days.
  // The check above it shows that reads are counted at all.
  EXPECT_LT(counting.count(FaultFileSystem::Op::read), 60);
  store_->closeStore(false);
  store_.reset();
}

}  // namespace
