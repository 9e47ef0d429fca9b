// The window cases (see ui_cases.h).
#include "ui/ui_cases.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <chrono>
#include <functional>
#include <memory>

#include "app/frame_store_listener.h"
#include "app/main_frame.h"
#include "app/program_objects.h"
#include "bench_files.h"
#include "calendar/calendar.h"
#include "calendar/calendar_definition.h"
#include "child_process.h"
#include "common/prompts.h"
#include "lumo_engine.h"
#include "masterdata/master_data.h"
#include "recurrence/recurrence_kind.h"
#include "scheduling/planning_run.h"
#include "settings/settings.h"
#include "store/appointment_store.h"
#include "views/list_selection.h"
#include "views/ui/day_overview_window.h"
#include "views/ui/list_commands.h"
#include "views/ui/list_window.h"
#include "views/ui/text_search_command.h"
#include "workload.h"

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock is needed here, as a correction of the system time would otherwise distort a
// measurement.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Nobody answers: every box is taken with its first choice and kept, so
// that a failure can say what went wrong.
class QuietPrompts : public Prompts {
 public:
  MessageResult messageBox(const std::string& text, const std::string& caption, MessageIcon,
                           MessageButtons buttons) override {
    // Only the latest box is kept. Session puts it into its error text when opening the store or
    // storing an appointment fails.
    last = caption.empty() ? text : caption + ": " + text;
    return buttons == MessageButtons::yesNo ? MessageResult::yes : MessageResult::ok;
  }
  void setWaitCursor(bool) override {}
  void beep() override {}
  std::string last;
};

// The event-loop passes after a change: layout, then paint.
void settle() {
  // One pass may post events that the next one handles. The number is fixed, so longer background
  // work such as a list's width pass may still be going on afterwards; openSettledList waits for
  // that.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::string programDirectory() {
  const std::string self = selfPath();
  // The slash stays on: "/opt/bench/ui" gives "/opt/bench/". Without a slash, rfind returns npos,
  // npos + 1 wraps to 0, and the result is the empty string.
  return self.substr(0, self.rfind('/') + 1);
}

// The desktop program on a copy of the base store of size n.
class Session {
 public:
  Session(benchmark::State& state, std::size_t n) : state_(state), scopedPrompts_(prompts_) {
    std::string error;
    // Each early return leaves ready_ false. The object still counts as constructed, so the
    // destructor runs and has to cope with whichever members are missing.
    if (!prepareUiBase(n, &error)) {
      fail(error);
      return;
    }
    work_ = newWorkDirectory("ui");
    // The cases add, change and delete appointments; working on a copy keeps the base the same for
    // the next case and for later runs.
    if (!copyStoreFiles(baseDirectory("lumo", n), work_, &error)) {
      fail(error);
      return;
    }
    calendar_ = loadCalendar(programDirectory() + "G_KAL.GK3");
    if (!calendar_) {
      fail("no G_KAL.GK3 beside the program");
      return;
    }
    // A fixed current day, 10 March 2025, lies inside the generated range and makes the windows
    // independent of the day the benchmark runs.
    calendar_->setCurrentDayNumber(dayNumberOfDate(2025, 3, 10));
    setProgramCalendar(calendar_.get());
    addWorkloadMasterData(&data_);
    scopedData_ = std::make_unique<ScopedMasterData>(data_);
    // The program's start from here on: the store opened, the frame shown.
    const Clock::time_point started = Clock::now();
    store_ = AppointmentStore::open(work_ + "/");
    if (!store_) {
      fail("openStore: " + prompts_.last);
      return;
    }
    // The store gets plain pointers to the calendar and the hours. Both members are declared
    // before store_, so they are destroyed after it.
    store_->setSchedule(calendar_.get(), &hours_);
    setProgramStore(store_.get());
    frame_ = std::make_unique<MainFrame>();
    installListCommands(*frame_);
    listener_ = std::make_unique<FrameStoreListener>(frame_.get());
    // The listener links the store to the windows: without it a stored appointment wouldn't reach
    // an open list, and the single-change cases would time too little.
    store_->addListener(listener_.get());
    frame_->resize(1000, 700);
    frame_->show();
    // Layout and first paint belong to the start, so they happen before startSeconds_ is taken.
    settle();
    startSeconds_ = secondsSince(started);
    ready_ = true;
  }

  // The order matters: the listener is taken off the store before it is deleted, and the frame
  // with its windows goes while the store is still open. The program-wide pointers are cleared
  // before the objects behind them are destroyed. The tests for null cover a constructor that gave
  // up early.
  ~Session() {
    if (store_ && listener_) store_->removeListener(listener_.get());
    frame_.reset();
    listener_.reset();
    if (store_) store_->closeStore(false);
    setProgramStore(nullptr);
    store_.reset();
    scopedData_.reset();
    setProgramCalendar(nullptr);
    // work_ is still empty if the base could not be prepared, and then there is no copy to remove.
    if (!work_.empty()) removeDirectory(work_);
  }

  bool ready() const { return ready_; }
  // How long opening the store and showing the frame took.
  double startSeconds() const { return startSeconds_; }
  // Marks the benchmark as failed with this text. It returns false so that a bool method can
  // report and return in one expression, as store() does.
  bool fail(const std::string& text) {
    state_.SkipWithError(text.c_str());
    ready_ = false;
    return false;
  }
  // Assigned, not added up: after several iterations the counter holds the value of the last one.
  void rows(long count) { state_.counters["rows"] = static_cast<double>(count); }

  // The settle() is part of what callers time, so an opened list counts as laid out and painted.
  // The window may be null, and callers test for it.
  ListWindow* openWholeList() {
    ListSelection selection;
    selection.kind = kListAll;
    selection.period = kPeriodAll;
    ListWindow* window = openListWindow(selection);
    settle();
    return window;
  }
  // `id` is a department or an area number, depending on `kind`.
  ListWindow* openAllTime(std::uint8_t kind, std::int16_t id) {
    ListSelection selection;
    selection.kind = kind;
    selection.id = id;
    selection.period = kPeriodAll;
    ListWindow* window = openListWindow(selection);
    settle();
    return window;
  }
  // The whole list once its width pass over LUMO.TER is done, as a user
  // finds it a moment after it opened.
  ListWindow* openSettledList() {
    ListWindow* window = openWholeList();
    while (window && window->measuring()) QCoreApplication::processEvents();
    return window;
  }
  // The cases call this after setting the iteration time, so closing is not timed and the next
  // iteration starts without open windows.
  void closeAll() {
    frame_->mdiArea()->closeAllSubWindows();
    settle();
  }
  // Covers the write and the event-loop passes that bring the open windows up to date; the cases
  // time both together.
  bool store(Appointment& a) {
    const bool ok = store_->storeAppointment(a);
    settle();
    return ok || fail("storeAppointment: " + prompts_.last);
  }
  Appointment read(std::int32_t record) {
    Appointment a;
    // The record number goes in first, because it is what tells readAppointment which record to
    // fetch.
    a.recordNumber = record;
    store_->readAppointment(&a);
    return a;
  }

  AppointmentStore& appointments() { return *store_; }
  Calendar& calendar() { return *calendar_; }
  WorkingHours& hours() { return hours_; }
  MainFrame& frame() { return *frame_; }

 private:
  benchmark::State& state_;
  QuietPrompts prompts_;
  // Declared after prompts_, which it refers to, and so destroyed before it. It is in place before
  // the constructor's body runs, so a box raised while the store opens is already answered.
  ScopedPrompts scopedPrompts_;
  std::string work_;
  std::unique_ptr<Calendar> calendar_;
  MasterData data_;
  // Must stay below data_, the object it makes current.
  std::unique_ptr<ScopedMasterData> scopedData_;
  WorkingHours hours_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<FrameStoreListener> listener_;
  bool ready_ = false;
  double startSeconds_ = 0;
};

// A timed appointment at 05:00, before the generated ones of every day.
Appointment earlyAppointment(std::int32_t date, std::int16_t area, const char* text) {
  Appointment a = Appointment::makeNew(date, departmentOfArea(area));
  a.record.area = area;
  // 300 minutes is 05:00. With 30 minutes it ends at 05:30, ahead of the first generated hour at
  // 06:00, so it can't overlap a generated appointment.
  a.record.startTime = 300;
  a.record.duration = 30;
  a.record.setText(text);
  return a;
}

// The desktop program's start: store and frame (timed by the session),
// then the list its list dialog offers first, "Gesamt"/"Gesamt".
void startCase(benchmark::State& state, Session& s) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ListWindow* window = s.openWholeList();
    // The session measured the store and the frame before this loop began, so that time is added
    // to the list's. This fits a single iteration, as a session starts just once.
    state.SetIterationTime(s.startSeconds() + secondsSince(start));
    // The cast to void drops fail()'s result, so that reporting and leaving the case fit into one
    // return statement.
    if (!window) return void(s.fail("no list window"));
    s.rows(window->rows().count());
  }
}

void openListCase(benchmark::State& state, Session& s) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ListWindow* window = s.openWholeList();
    state.SetIterationTime(secondsSince(start));
    if (!window) return void(s.fail("no list window"));
    s.rows(window->rows().count());
    s.closeAll();
  }
}

// The first change of a run starts the run's backup (a clone of LUMO.TER,
// or the before-image file that keeps what the run overwrites); the
// single-change cases start it before the clock runs, and this case times
// it.
bool firstChange(Session& s) {
  // 4 January 2020 in area 20. addCase uses area 1 from day 100 on, so its appointments don't meet
  // this one. The text is Windows-1252, where \xC4 is a capital A umlaut.
  Appointment a = earlyAppointment(kFirstDay + 3, 20, "Erste \xC4nderung");
  return s.store(a);
}

// Opening the whole list up to the end of its pass over LUMO.TER for the
// widest line, which runs between the event loop's other work.
void openSettledCase(benchmark::State& state, Session& s) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ListWindow* window = s.openSettledList();
    state.SetIterationTime(secondsSince(start));
    if (!window) return void(s.fail("no list window"));
    s.rows(window->rows().count());
    s.closeAll();
  }
}

// One department's or one area's list over all time: counted by one walk
// of its index.
void openOneCase(benchmark::State& state, Session& s, std::uint8_t kind, std::int16_t id) {
  // The same loop as openListCase, but with a selection by kind and number, so the two cases below
  // differ only in the index walked.
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ListWindow* window = s.openAllTime(kind, id);
    state.SetIterationTime(secondsSince(start));
    if (!window) return void(s.fail("no list window"));
    s.rows(window->rows().count());
    s.closeAll();
  }
}

void openDepartmentCase(benchmark::State& state, Session& s) {
  openOneCase(state, s, kListOneDepartment, 2);
}

// The generated records are spread evenly over 20 areas, so this list holds about a twentieth of
// them.
void openAreaCase(benchmark::State& state, Session& s) { openOneCase(state, s, kListOneArea, 7); }

void firstAddCase(benchmark::State& state, Session& s) {
  // The list is opened and its width pass finished before the clock starts; otherwise that pass
  // would run inside the timed event-loop passes. The other cases with an open list do the same.
  ListWindow* window = s.openSettledList();
  if (!window) return void(s.fail("no list window"));
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const bool ok = firstChange(s);
    state.SetIterationTime(secondsSince(start));
    if (!ok) return;
    s.rows(window->rows().count());
  }
}

void addCase(benchmark::State& state, Session& s) {
  ListWindow* window = s.openSettledList();
  if (!window || !firstChange(s)) return void(s.fail("no list window"));
  int i = 0;
  for (auto _ : state) {
    // Steps of a week give each iteration a day of its own: day 100, then 107, up to 163 in the
    // tenth.
    Appointment a = earlyAppointment(kFirstDay + 100 + 7 * i++, 1, "Neu eingetragen");
    const Clock::time_point start = Clock::now();
    const bool ok = s.store(a);
    state.SetIterationTime(secondsSince(start));
    if (!ok) return;
    s.rows(window->rows().count());
  }
}

void changeCase(benchmark::State& state, Session& s) {
  ListWindow* window = s.openSettledList();
  if (!window || !firstChange(s)) return void(s.fail("no list window"));
  const std::int32_t records = s.appointments().dataFile().recordCount();
  int i = 0;
  for (auto _ : state) {
    // Neighbouring records from the middle of the file, a new one each time: with 10001 records
    // these are 5000 to 5009. Reading and editing happen before the clock starts, so only the
    // store and the update of the list are timed.
    Appointment a = s.read(records / 2 + i++);
    a.record.setText("Ge\xE4ndert " + a.record.textString());
    const Clock::time_point start = Clock::now();
    const bool ok = s.store(a);
    state.SetIterationTime(secondsSince(start));
    if (!ok) return;
    s.rows(window->rows().count());
  }
}

void deleteCase(benchmark::State& state, Session& s) {
  ListWindow* window = s.openSettledList();
  if (!window || !firstChange(s)) return void(s.fail("no list window"));
  const std::int32_t records = s.appointments().dataFile().recordCount();
  int i = 0;
  for (auto _ : state) {
    // Moves on by one record per iteration, so no record is marked twice: with 10001 records it
    // takes 3333 to 3342.
    Appointment a = s.read(records / 3 + i++);
    // A deletion is an ordinary store of the record with its mark set, so it takes the same path
    // through the listener as a change.
    a.deleteMark = 1;
    const Clock::time_point start = Clock::now();
    const bool ok = s.store(a);
    state.SetIterationTime(secondsSince(start));
    if (!ok) return;
    s.rows(window->rows().count());
  }
}

// Command 112 up to a day ten days into the generated range, with a seed
// before it whose daily rule has 100 occurrences left: 100 copies, the date
// index walked over every appointment up to that day.
void planCase(benchmark::State& state, Session& s) {
  ListWindow* window = s.openSettledList();
  if (!window) return void(s.fail("no list window"));
  int i = 0;
  for (auto _ : state) {
    // Each run on an area of its own, so that no copy meets an earlier one.
    const auto area = static_cast<std::int16_t>(2 + i);
    // The first seed lies 110 days before the range, and its 100 daily copies fall on the days
    // from 109 to 10 before it. The third seed's copies end 8 days before. They stay clear of the
    // generated appointments, and the planning limit lies beyond the last copy.
    const std::int32_t seedDay = kFirstDay - 110 + i++;
    Appointment seed = earlyAppointment(seedDay, area, "Wiedervorlage t\xE4glich");
    seed.record.recurrence.kind = static_cast<std::uint8_t>(RecurrenceKind::Days);
    seed.record.recurrence.setParam(1, 1);
    seed.record.recurrence.count = 100;
    // Storing the seed is also the change that starts the run's backup, so that cost stays outside
    // the timing.
    if (!s.store(seed)) return;
    // Counted after the seed is stored, so the rows reported below are those that planning added
    // to the open list.
    const int before = window->rows().count();
    PlanningReport report;
    const Clock::time_point start = Clock::now();
    planFromDateIndex(s.appointments(), kFirstDay + 10, &s.calendar(), &report);
    // Planning writes through the store directly and not through Session::store, so the windows
    // must be brought up to date here, within the timing.
    settle();
    state.SetIterationTime(secondsSince(start));
    // A run that made fewer or more copies did a different amount of work, so its time would not
    // be comparable.
    if (report.created.size() != 100) return void(s.fail("planning made " +
                                                        std::to_string(report.created.size())));
    s.rows(window->rows().count() - before);
  }
}

void overviewCase(benchmark::State& state, Session& s) {
  const std::int32_t day = benchQueries().weekFirst;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // The window works on the session's own store, calendar and hours, so it must not outlive the
    // session; closeAll() ends it in each iteration.
    auto* window = new DayOverviewWindow(day, s.appointments(), s.calendar(), s.hours(), {});
    s.frame().addChildWindow(window);
    settle();
    state.SetIterationTime(secondsSince(start));
    s.closeAll();
  }
}

void searchCase(benchmark::State& state, Session& s) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // The search itself is inside the timing, together with showing its hits. About 1 % of the
    // texts match, so some 100 rows at N = 10 000.
    ListWindow* window = openSearchWindow(benchQueries().searchWord, true);
    settle();
    state.SetIterationTime(secondsSince(start));
    if (!window) return void(s.fail("no search window"));
    s.rows(window->rows().count());
    s.closeAll();
  }
}

using CaseBody = void (*)(benchmark::State&, Session&);

struct CaseEntry {
  UiCase info;
  CaseBody body;
  // A fixed number instead of one chosen by the benchmark library. "start" and "first_add" must
  // have 1, since a session has one start and one first change.
  int iterations;
};

// This table is the single source for the listing in uiCases() and for the registration, so a new
// case needs just an entry here. It is built on the first call and lives until the program ends,
// which keeps the returned reference valid.
const std::vector<CaseEntry>& caseEntries() {
  static const std::vector<CaseEntry> entries = {
      {{"start", "start: frame + list Gesamt/Gesamt"}, startCase, 1},
      {{"open_list", "open list Gesamt/Gesamt"}, openListCase, 3},
      {{"open_settled", "open list, width pass done"}, openSettledCase, 3},
      {{"open_department", "open list department 2, all time"}, openDepartmentCase, 3},
      {{"open_area", "open list area 7, all time"}, openAreaCase, 3},
      {{"first_add", "first change of a run, list open"}, firstAddCase, 1},
      {{"add_open", "add one, list open"}, addCase, 10},
      {{"change_open", "change one, list open"}, changeCase, 10},
      {{"delete_open", "delete one, list open"}, deleteCase, 10},
      {{"plan_open", "planning, 100 copies, list open"}, planCase, 3},
      {{"open_overview", "open day overview"}, overviewCase, 10},
      {{"search_open", "text search window (1 % hits)"}, searchCase, 3},
  };
  return entries;
}

}  // namespace

const std::vector<UiCase>& uiCases() {
  static const std::vector<UiCase> cases = [] {
    std::vector<UiCase> all;
    for (const CaseEntry& e : caseEntries()) all.push_back(e.info);
    return all;
  }();
  return cases;
}

// For example "open_list/10000".
std::string uiBenchName(const std::string& caseId, std::size_t n) {
  return caseId + "/" + std::to_string(n);
}

void registerUiCases(const std::vector<std::size_t>& sizes) {
  for (const CaseEntry& entry : caseEntries()) {
    for (std::size_t n : sizes) {
      CaseBody body = entry.body;
      // The lambda runs long after this loop has ended, so it captures the body and the size by
      // value. Building and destroying the session is not measured, because with manual time only
      // what a case passes to SetIterationTime counts.
      benchmark::RegisterBenchmark(uiBenchName(entry.info.id, n).c_str(),
                                   [body, n](benchmark::State& state) {
                                     Session session(state, n);
                                     // After a failed setup the error is already recorded, and the
                                     // body would use null pointers.
                                     if (session.ready()) body(state, session);
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(entry.iterations);
    }
  }
}

// The mark set at the end is what makes a base usable. A build that was broken off has none, so
// the next call empties the directory and starts again.
bool prepareUiBase(std::size_t n, std::string* error) {
  if (baseIsComplete("lumo", n)) return true;
  // The limit is 3653 days * 20 areas * 17 hours = 1 242 020, beyond which the generator has no
  // free hour left.
  if (n > kMaxAppointments) {
    *error = "at most " + std::to_string(kMaxAppointments) + " appointments";
    return false;
  }
  const std::string directory = baseDirectory("lumo", n);
  if (!makeEmptyDirectory(directory)) {
    *error = "cannot make " + directory;
    return false;
  }
  std::unique_ptr<StoreEngine> engine = makeLumoEngine();
  // The steps stop at the first failure, and the engine's error then describes that step. The
  // store must be closed before it is marked, because sessions copy its files.
  if (!engine->create(directory) || !engine->addUnchecked(0, n) || !engine->close()) {
    *error = "lumo: " + engine->error();
    return false;
  }
  markBaseComplete("lumo", n);
  return true;
}
