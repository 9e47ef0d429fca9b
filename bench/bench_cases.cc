// The benchmark cases (see bench_cases.h).
#include "bench_cases.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "bench_files.h"
#include "store_engine.h"
#include "workload.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a system time change during a case cannot distort the
// result. The value is in seconds, the unit SetIterationTime takes.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The state of one running case: its engine and its own copy of the base.
class CaseRun {
 public:
  CaseRun(benchmark::State& state, const std::string& engine, std::size_t n)
      : state_(state), engineName_(engine), n_(n) {}
  ~CaseRun() {
    // The engine goes before its directory: destroying it may still close an open store, which
    // needs the files in place.
    engine_.reset();
    if (!work_.empty()) removeDirectory(work_);
  }

  // A fresh engine on a fresh copy of the base (not opened).
  bool freshCopy() {
    // Replacing the engine first also releases the old store before its directory is removed
    // below.
    newEngine();
    if (!work_.empty()) removeDirectory(work_);
    work_ = newWorkDirectory(engineName_);
    std::string error;
    // With a complete base this is only a marker check; otherwise the first case to need the base
    // builds it here, before its clock starts.
    if (!prepareBase(engineName_, n_, &error) ||
        !copyStoreFiles(baseDirectory(engineName_, n_), work_, &error)) {
      return fail(error);
    }
    return true;
  }

  // A fresh engine on an empty directory (not created).
  bool freshEmpty() {
    newEngine();
    if (!work_.empty()) removeDirectory(work_);
    work_ = newWorkDirectory(engineName_);
    return true;
  }

  // The old engine goes first: an engine installs process-wide prompts for
  // its lifetime, and those must nest.
  void newEngine() {
    // Assignment alone would construct the new engine while the old one still lives, so the
    // explicit reset is what keeps the two lifetimes apart.
    engine_.reset();
    engine_ = makeStoreEngine(engineName_);
  }

  // Hands `ok` back so that steps chain with &&. The message comes from the current engine, so
  // call this before the engine is replaced.
  bool check(bool ok) {
    if (!ok) fail(std::string(engineName_) + ": " + engine_->error());
    return ok;
  }
  // A negative count is an engine's sign of failure and is reported with its error text. The
  // counter is assigned, not summed, so it shows the last iteration's rows.
  bool checkRows(long rows) {
    if (rows < 0) return check(false);
    state_.counters["rows"] = static_cast<double>(rows);
    return true;
  }
  // SkipWithError marks the run as failed but does not leave the calling function; the false
  // returned here is what makes callers break or return.
  bool fail(const std::string& text) {
    state_.SkipWithError(text.c_str());
    return false;
  }

  StoreEngine& engine() { return *engine_; }
  const std::string& work() const { return work_; }
  std::size_t n() const { return n_; }

 private:
  benchmark::State& state_;
  std::string engineName_;
  std::size_t n_;
  // Null until the first freshCopy() or freshEmpty(), so engine() and check(false) may be used
  // only after one of them.
  std::unique_ptr<StoreEngine> engine_;
  std::string work_;
};

using CaseBody = void (*)(benchmark::State&, CaseRun&);

// Creating, adding and closing are all timed, so work that an engine puts off until close counts
// too. `checked` selects the add operation; both add the half-open range 0 to n.
void addCase(benchmark::State& state, CaseRun& run, bool checked) {
  for (auto _ : state) {
    run.freshEmpty();
    Clock::time_point start = Clock::now();
    bool ok = run.check(run.engine().create(run.work()));
    // The && skips the remaining steps after a failure, so a later step cannot run on a store that
    // was not created.
    ok = ok && run.check(checked ? run.engine().addChecked(0, run.n())
                                 : run.engine().addUnchecked(0, run.n()));
    ok = ok && run.check(run.engine().close());
    state.SetIterationTime(secondsSince(start));
    if (!ok) break;
    // Reopening makes the count come from the store as it was written, outside the clock. The
    // store then stays open until the next freshEmpty() or the destructor drops the engine.
    if (!run.check(run.engine().open(run.work())) || !run.checkRows(run.engine().count())) break;
  }
}

// The bulk load each engine's users would choose: LumoRask appends the
// records in runs and builds its indexes bottom-up at the end (BulkLoad);
// SQLite builds its indexes after the rows are in.
void addBulkCase(benchmark::State& state, CaseRun& run) {
  for (auto _ : state) {
    run.freshEmpty();
    Clock::time_point start = Clock::now();
    // There is no create() before this: bulkLoad gets the directory and sets up the store itself,
    // so that cost is inside the clock as in addCase.
    bool ok = run.check(run.engine().bulkLoad(run.work(), run.n()));
    ok = ok && run.check(run.engine().close());
    state.SetIterationTime(secondsSince(start));
    if (!ok) break;
    if (!run.check(run.engine().open(run.work())) || !run.checkRows(run.engine().count())) break;
  }
}

// These two wrappers fix the flag so that the function fits CaseBody, a plain function pointer
// that cannot carry an extra argument.
void addStoreCase(benchmark::State& state, CaseRun& run) { addCase(state, run, true); }
void addNewCase(benchmark::State& state, CaseRun& run) { addCase(state, run, false); }

// A read-only case: one copy, opened once, the query repeated.
void queryCase(benchmark::State& state, CaseRun& run,
               const std::function<long(StoreEngine&)>& query) {
  // Copying and opening happen once, before the loop, so whatever the engine caches in one
  // iteration is there for the next. The timings are of repeated queries, not of a first one after
  // opening.
  if (!run.freshCopy() || !run.check(run.engine().open(run.work()))) return;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    long rows = query(run.engine());
    state.SetIterationTime(secondsSince(start));
    if (!run.checkRows(rows)) break;
  }
  run.check(run.engine().close());
}

void listMonthCase(benchmark::State& state, CaseRun& run) {
  const BenchQueries& q = benchQueries();
  // Capturing `q` by reference is sound because queryCase runs the lambda only before it returns.
  queryCase(state, run, [&q](StoreEngine& e) { return e.listByDate(q.monthFirst, q.monthLast); });
}

void listAreaWeekCase(benchmark::State& state, CaseRun& run) {
  const BenchQueries& q = benchQueries();
  queryCase(state, run,
            [&q](StoreEngine& e) { return e.listByArea(q.area, q.weekFirst, q.weekLast); });
}

void listDepartmentWeekCase(benchmark::State& state, CaseRun& run) {
  const BenchQueries& q = benchQueries();
  queryCase(state, run, [&q](StoreEngine& e) {
    return e.listByDepartment(q.department, q.weekFirst, q.weekLast);
  });
}

void searchTextCase(benchmark::State& state, CaseRun& run) {
  const BenchQueries& q = benchQueries();
  queryCase(state, run, [&q](StoreEngine& e) { return e.searchText(q.searchWord); });
}

void rebuildCase(benchmark::State& state, CaseRun& run) {
  for (auto _ : state) {
    // Each iteration needs its own copy, since the previous one has already rebuilt the indexes in
    // its directory.
    if (!run.freshCopy() || !run.check(run.engine().open(run.work()))) break;
    Clock::time_point start = Clock::now();
    bool ok = run.check(run.engine().rebuildIndexes()) && run.check(run.engine().close());
    state.SetIterationTime(secondsSince(start));
    if (!ok) break;
    if (!run.check(run.engine().open(run.work())) || !run.checkRows(run.engine().count())) break;
  }
}

void packCase(benchmark::State& state, CaseRun& run) {
  for (auto _ : state) {
    // The deletions are made untimed, then the store is closed and reopened, so that the clock
    // covers packing and not the writing out of the deletions.
    if (!run.freshCopy() || !run.check(run.engine().open(run.work())) ||
        !run.check(run.engine().deleteEveryTenth()) || !run.check(run.engine().close()) ||
        !run.check(run.engine().open(run.work()))) {
      break;
    }
    Clock::time_point start = Clock::now();
    bool ok = run.check(run.engine().pack()) && run.check(run.engine().close());
    state.SetIterationTime(secondsSince(start));
    if (!ok) break;
    if (!run.check(run.engine().open(run.work())) || !run.checkRows(run.engine().count())) break;
  }
}

// What the desktop program's start asks of the store: open it, then the
// list its list dialog offers first ("Gesamt"/"Gesamt": every appointment).
// The windows' own part of the start is in the UI benchmark.
void openListCase(benchmark::State& state, CaseRun& run) {
  // One copy serves all iterations because they only read. Unlike queryCase, the open is inside
  // the clock, and the untimed close at the end lets the next iteration open again.
  if (!run.freshCopy()) return;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    bool ok = run.check(run.engine().open(run.work()));
    // The range runs from 0 to the largest 32-bit day number. A failed open gives -1, which
    // checkRows turns into a failure that ends the loop.
    long rows = ok ? run.engine().listByDate(0, 2147483647) : -1;
    state.SetIterationTime(secondsSince(start));
    if (!run.checkRows(rows) || !run.check(run.engine().close())) break;
  }
}

struct CaseEntry {
  BenchCase info;
  CaseBody body;
};

// The one table behind benchCases() and registerBenchCases(), built on first use. A new id also
// needs a branch in expectedRows, which otherwise returns 0 for it.
const std::vector<CaseEntry>& caseEntries() {
  static const std::vector<CaseEntry> entries = {
      {{"add_store", "add N, storeAppointment", true}, addStoreCase},
      {{"add_new", "add N, addNew", true}, addNewCase},
      {{"add_bulk", "bulk load N (SQLite: indexes after)", true}, addBulkCase},
      {{"list_month", "list one month", false}, listMonthCase},
      {{"list_area_week", "list area, one week", false}, listAreaWeekCase},
      {{"list_department_week", "list department, one week", false}, listDepartmentWeekCase},
      {{"search_text", "text search (1 % hits)", false}, searchTextCase},
      {{"rebuild", "rebuildIndexes", true}, rebuildCase},
      {{"pack", "pack after 10 % deleted", true}, packCase},
      {{"open_list", "open + list Gesamt/Gesamt", false}, openListCase},
  };
  return entries;
}

}  // namespace

const std::vector<BenchCase>& benchCases() {
  static const std::vector<BenchCase> cases = [] {
    std::vector<BenchCase> all;
    for (const CaseEntry& e : caseEntries()) all.push_back(e.info);
    return all;
  }();
  return cases;
}

const std::vector<std::string>& benchEngines() {
  static const std::vector<std::string> engines = {"lumo", "sqlite"};
  return engines;
}

const char* engineLabel(const std::string& engine) {
  return engine == "lumo" ? "LumoRask" : "SQLite";
}

// For example "pack/lumo/10000"; a filter for a single case has to match this form.
std::string benchName(const std::string& caseId, const std::string& engine, std::size_t n) {
  return caseId + "/" + engine + "/" + std::to_string(n);
}

void registerBenchCases(const std::vector<std::size_t>& sizes) {
  for (const CaseEntry& entry : caseEntries()) {
    for (const std::string& engine : benchEngines()) {
      for (std::size_t n : sizes) {
        // The lambda runs long after this loop has ended, so it holds copies of the body, engine
        // and size instead of references to the loop variables.
        CaseBody body = entry.body;
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            benchName(entry.info.id, engine, n).c_str(),
            [body, engine, n](benchmark::State& state) {
              // The library may call this function several times while it settles the iteration
              // count; each call gets its own engine and directories, cleaned up on return.
              CaseRun run(state, engine, n);
              body(state, run);
            });
        // With manual time the library counts only what the bodies pass to SetIterationTime, so
        // copying and checking stay out of the result.
        b->UseManualTime()->Unit(benchmark::kMillisecond);
        // A changing case at a large size takes seconds and varies little;
        // once is enough, and keeps the whole run short.
        if (entry.info.changesStore) b->Iterations(n >= 100000 ? 1 : 3);
      }
    }
  }
}

bool prepareBase(const std::string& engine, std::size_t n, std::string* error) {
  if (baseIsComplete(engine, n)) return true;
  if (n > kMaxAppointments) {
    *error = "at most " + std::to_string(kMaxAppointments) + " appointments";
    return false;
  }
  std::string directory = baseDirectory(engine, n);
  if (!makeEmptyDirectory(directory)) {
    *error = "cannot make " + directory;
    return false;
  }
  std::unique_ptr<StoreEngine> e = makeStoreEngine(engine);
  if (!e->create(directory) || !e->addUnchecked(0, n) || !e->close()) {
    *error = engine + ": " + e->error();
    return false;
  }
  // The marker comes last, after a successful close. A build that broke off has none, so the next
  // call empties the directory and starts again.
  markBaseComplete(engine, n);
  return true;
}

long expectedRows(const std::string& caseId, std::size_t n) {
  if (caseId == "add_store" || caseId == "add_new" || caseId == "add_bulk" ||
      caseId == "rebuild" || caseId == "open_list") {
    return static_cast<long>(n);
  }
  // Integer division matches deleting every tenth record: 10000 leaves 9000, and 25 loses 2 and
  // leaves 23.
  if (caseId == "pack") return static_cast<long>(n - n / 10);
  const BenchQueries& q = benchQueries();
  long rows = 0;
  // The expected count comes from the generator itself, not from a store, so it can expose an
  // error in either engine. Both ends of a date range are included.
  for (std::size_t i = 0; i < n; ++i) {
    if (caseId == "search_text") {
      rows += holdsSearchWord(i);
      continue;
    }
    BenchAppointment a = benchAppointment(i);
    if (caseId == "list_month") {
      rows += a.date >= q.monthFirst && a.date <= q.monthLast;
    } else if (caseId == "list_area_week") {
      rows += a.area == q.area && a.date >= q.weekFirst && a.date <= q.weekLast;
    } else if (caseId == "list_department_week") {
      rows += a.department == q.department && a.date >= q.weekFirst && a.date <= q.weekLast;
    }
  }
  return rows;
}
