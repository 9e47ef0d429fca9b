// The one-table run (see table_run.h).
#include "table_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "bench_cases.h"
#include "bench_text.h"
#include "bench_files.h"
#include "benchmark_json.h"
#include "child_process.h"
#include "process_cases.h"

namespace {

// Measures LumoRask against SQLite by starting a child process for each run and prints one table
// at the end. For each size, children first build the stores, then the cases run and the bases are
// removed unless they are to be kept. A run's raw result becomes an EngineOutcome through runCase
// or fromProcess, summarize folds several of these into one, and a TableRow pairs the two engines.
// Failures travel as text in `problem`, so a bad run doesn't stop the table but does turn the exit
// code to 1.
struct EngineOutcome {
  CaseResult result;  // result.seconds: the median over the runs
  double fastest = 0;
  double slowest = 0;
  // Good runs only, counted by summarize; a single run's outcome leaves it at 0.
  int runs = 0;
  long peakKilobytes = 0;  // the largest of the runs
  std::string problem;  // empty when every run ran and counted right
};

// `sqlite` keeps its default values for a case that LumoRask runs alone, which spreadOf and
// printTable show as "-".
struct TableRow {
  std::string label;
  std::size_t n;
  long expected;
  EngineOutcome lumo;
  EngineOutcome sqlite;
};

std::string formatMegabytes(long kilobytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f MB", kilobytes / 1024.0);
  return buffer;
}

// Ids are compared whole, so "add" doesn't select "add_open". The same list selects among the
// benchmark cases and the process cases.
bool wanted(const TableOptions& options, const std::string& caseId) {
  if (options.cases.empty()) return true;
  for (const std::string& c : options.cases) {
    if (c == caseId) return true;
  }
  return false;
}

EngineOutcome runCase(const std::string& program, const std::string& caseId,
                      const std::string& engine, std::size_t n, long expected,
                      const TableOptions& options) {
  EngineOutcome outcome;
  std::string name = benchName(caseId, engine, n);
  std::string output = benchRoot() + "/result-" + caseId + "-" + engine + ".json";
  // The filter is a regular expression: with ^ in front and the slash behind, a name ending in
  // 1000 doesn't also select one ending in 10000.
  std::vector<std::string> args = {"--benchmark_filter=^" + name + "/",
                                   "--benchmark_format=json", "--sizes=" + std::to_string(n)};
  if (!options.minTime.empty()) args.push_back("--benchmark_min_time=" + options.minTime);
  ChildResult child = runChild(program, args, output);
  outcome.peakKilobytes = child.peakKilobytes;
  outcome.result = parseBenchmarkJson(readFile(output));
  // The result file is removed once it is parsed, so the next run of this case and engine can't
  // pick up old numbers.
  std::remove(output.c_str());
  // The order of the tests puts the most telling cause first: a child that never started, then the
  // benchmark's own error text, then the exit code, and the row count last, since a count means
  // something only after a run that finished.
  if (!child.started) {
    outcome.problem = "not started";
  } else if (outcome.result.failed) {
    outcome.problem = outcome.result.errorMessage;
  } else if (child.exitCode != 0 || !outcome.result.found) {
    outcome.problem = "child ended with " + std::to_string(child.exitCode);
  } else if (outcome.result.rows != expected) {
    outcome.problem = "found " + std::to_string(outcome.result.rows) + ", expected " +
                      std::to_string(expected);
  }
  return outcome;
}

// Folds the runs of one engine into its outcome: median, fastest, slowest.
EngineOutcome summarize(const std::vector<EngineOutcome>& runs) {
  EngineOutcome out;
  std::vector<double> seconds;
  for (const EngineOutcome& one : runs) {
    // The peak is taken before the problem test, so a failed run still counts towards it.
    out.peakKilobytes = std::max(out.peakKilobytes, one.peakKilobytes);
    if (!one.problem.empty()) {
      // The first problem is kept even when other runs succeed; the row then shows a median and is
      // still listed as a failure.
      if (out.problem.empty()) out.problem = one.problem;
      continue;
    }
    // Overwritten by each good run, so the row count and flags are those of the last one; the
    // seconds are replaced by the median below.
    out.result = one.result;
    seconds.push_back(one.result.seconds);
  }
  out.runs = static_cast<int>(seconds.size());
  // No good run: `found` goes false so that spreadOf prints "failed" and no ratio is formed.
  // Returning here also keeps front() and back() off an empty vector.
  if (seconds.empty()) {
    out.result.found = false;
    return out;
  }
  std::sort(seconds.begin(), seconds.end());
  const std::size_t m = seconds.size();
  // Five runs give the third value, seconds[2]; four give the mean of seconds[1] and seconds[2].
  out.result.seconds = m % 2 ? seconds[m / 2] : (seconds[m / 2 - 1] + seconds[m / 2]) / 2;
  out.fastest = seconds.front();
  out.slowest = seconds.back();
  return out;
}

// `runs` runs of each engine, taking turns to go first, so that a slow phase
// of the shared machine falls on both; `row` gets both summaries.
void runAlternating(int runs, TableRow* row,
                    const std::function<EngineOutcome(const char* engine)>& one) {
  std::vector<EngineOutcome> lumoRuns, sqliteRuns;
  for (int r = 0; r < runs; ++r) {
    for (int turn = 0; turn < 2; ++turn) {
      // Round 0 runs lumo, sqlite; round 1 runs sqlite, lumo; round 2 is like round 0 again.
      const bool lumoNow = (turn == 0) == (r % 2 == 0);
      (lumoNow ? lumoRuns : sqliteRuns).push_back(one(lumoNow ? "lumo" : "sqlite"));
    }
  }
  row->lumo = summarize(lumoRuns);
  row->sqlite = summarize(sqliteRuns);
}

// Brings a process run into the form that summarize takes. The count is compared only after a
// successful run, so a failed run keeps its own message.
EngineOutcome fromProcess(const ProcessRun& run, long expected) {
  EngineOutcome out;
  out.peakKilobytes = run.peakKilobytes;
  out.result.found = run.ok;
  out.result.seconds = run.seconds;
  out.result.rows = run.rows;
  out.problem = run.problem;
  if (run.ok && run.rows != expected) {
    out.problem = "found " + std::to_string(run.rows) + ", expected " + std::to_string(expected);
  }
  return out;
}

// Progress goes to stderr and the child's output to /dev/null, which leaves stdout to the table.
// The exit code alone decides success.
bool prepareInChild(const std::string& program, const std::string& engine, std::size_t n) {
  auto start = std::chrono::steady_clock::now();
  std::fprintf(stderr, "preparing %s store of %zu appointments ...", engineLabel(engine), n);
  std::fflush(stderr);
  ChildResult child =
      runChild(program, {"--prepare=" + engine, "--sizes=" + std::to_string(n)}, "/dev/null");
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, " %s\n", child.exitCode == 0 ? formatSeconds(seconds).c_str() : "FAILED");
  return child.exitCode == 0;
}

std::string spreadOf(const EngineOutcome& o) {
  // summarize sets a problem whenever runs were made and none was good, so no runs and no problem
  // together mean that nothing was run.
  if (o.runs == 0 && o.problem.empty()) return "-";  // not run for this engine
  if (!o.result.found || o.result.failed) return "failed";
  std::string text = formatSeconds(o.result.seconds);
  if (o.runs > 1) {
    text += " (" + formatSeconds(o.fastest) + " .. " + formatSeconds(o.slowest) + ")";
  }
  return text;
}

void printTable(const std::vector<TableRow>& rows) {
  std::printf("| %-36s | %9s | %-32s | %-32s | %6s | %13s | %11s |\n", "case", "N",
              "LumoRask median (fastest .. slowest)", "SQLite median (fastest .. slowest)",
              "ratio", "LumoRask peak", "SQLite peak");
  // Each rule is two longer than its column's width, for the spaces beside the bars: 36 gives 38.
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(),
              std::string(11, '-').c_str(), std::string(34, '-').c_str(),
              std::string(34, '-').c_str(), std::string(8, '-').c_str(),
              std::string(15, '-').c_str(), std::string(13, '-').c_str());
  for (const TableRow& row : rows) {
    std::string ratio = "-";
    // A ratio needs a usable time from both engines and a divisor above zero. 0.5 s against 2 s
    // prints 0.25, so values below 1 favour LumoRask.
    if (row.lumo.result.found && row.sqlite.result.found && row.sqlite.result.seconds > 0 &&
        !row.lumo.result.failed && !row.sqlite.result.failed) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%.2f",
                    row.lumo.result.seconds / row.sqlite.result.seconds);
      ratio = buffer;
    }
    std::printf("| %-36s | %9zu | %-32s | %-32s | %6s | %13s | %11s |\n", row.label.c_str(),
                row.n, spreadOf(row.lumo).c_str(), spreadOf(row.sqlite).c_str(), ratio.c_str(),
                formatMegabytes(row.lumo.peakKilobytes).c_str(),
                spreadOf(row.sqlite) == "-" ? "-"
                                            : formatMegabytes(row.sqlite.peakKilobytes).c_str());
  }
  // The messages follow the table because their length would break its columns.
  for (const TableRow& row : rows) {
    if (!row.lumo.problem.empty()) {
      std::printf("! %s, N = %zu, LumoRask: %s\n", row.label.c_str(), row.n,
                  row.lumo.problem.c_str());
    }
    if (!row.sqlite.problem.empty()) {
      std::printf("! %s, N = %zu, SQLite: %s\n", row.label.c_str(), row.n,
                  row.sqlite.problem.c_str());
    }
  }
}

}  // namespace

int runTable(const TableOptions& options) {
  std::string program = selfPath();
  auto start = std::chrono::steady_clock::now();
  std::vector<TableRow> rows;
  bool allGood = true;
  // Kept bases must survive from one run to the next, so the directory is only created if absent;
  // otherwise the run starts from an empty one.
  if (options.keepBases) {
    std::filesystem::create_directories(benchRoot());
  } else {
    makeEmptyDirectory(benchRoot());
  }

  for (std::size_t n : options.sizes) {
    for (const std::string& engine : benchEngines()) {
      // A failed preparation fails the whole run, yet the cases still go ahead and report their
      // own problems.
      if (!prepareInChild(program, engine, n)) allGood = false;
    }
    // Every case runs several times, the engines taking turns to go first,
    // so that a slow phase of the machine falls on both.
    const auto report = [&](const TableRow& row) {
      std::fprintf(stderr, "  %-36s %9zu  LumoRask %-11s SQLite %s\n", row.label.c_str(), n,
                   row.lumo.problem.empty() ? formatSeconds(row.lumo.result.seconds).c_str()
                                            : "failed",
                   spreadOf(row.sqlite).c_str());
      allGood = allGood && row.lumo.problem.empty() && row.sqlite.problem.empty();
      rows.push_back(row);
    };
    for (const BenchCase& c : benchCases()) {
      if (!wanted(options, c.id)) continue;
      TableRow row;
      row.label = c.label;
      row.n = n;
      row.expected = expectedRows(c.id, n);
      // A changing case at a million takes long and varies little.
      const int runs = c.changesStore && n >= 1000000 ? std::min(options.runs, 3) : options.runs;
      runAlternating(runs, &row, [&](const char* engine) {
        return runCase(program, c.id, engine, n, row.expected, options);
      });
      report(row);
    }
    std::string processError;
    bool processReady = false;
    for (const ProcessCase& c : processCases()) {
      // A maxN of 0 means no upper limit on the size.
      if (!wanted(options, c.id) || (c.maxN != 0 && n > c.maxN)) continue;
      // The process base is built once per size, and only when a selected case needs it. If that
      // fails, the remaining process cases of this size are skipped.
      if (!processReady && !prepareProcessBase(n, &processError)) {
        std::fprintf(stderr, "process cases: %s\n", processError.c_str());
        allGood = false;
        break;
      }
      processReady = true;
      TableRow row;
      row.label = c.label;
      row.n = n;
      row.expected = expectedProcessRows(c.id, n);
      if (c.lumoOnly) {
        // Seconds, not milliseconds, and no counterpart: a few runs of one.
        std::vector<EngineOutcome> runs;
        for (int r = 0; r < std::min(options.runs, 3); ++r)
          runs.push_back(fromProcess(runProcessCase(c.id, "lumo", n), row.expected));
        row.lumo = summarize(runs);
        report(row);
        continue;
      }
      // A process case takes milliseconds: more runs, for a steadier median.
      const int runs = std::max(options.runs * 2 + 1, 11);
      runAlternating(runs, &row, [&](const char* engine) {
        return fromProcess(runProcessCase(c.id, engine, n), row.expected);
      });
      report(row);
    }
    // Removing the bases after each size keeps the disk from holding the stores of several sizes
    // at once.
    if (!options.keepBases) removeProcessBase(n);
    if (!options.keepBases) {
      for (const std::string& engine : benchEngines()) removeDirectory(baseDirectory(engine, n));
    }
  }

  printTable(rows);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("\nwhole run: %s\n", formatSeconds(seconds).c_str());
  if (!options.keepBases) removeDirectory(benchRoot());
  return allGood ? 0 : 1;
}
