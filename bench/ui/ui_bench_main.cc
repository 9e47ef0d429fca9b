// lumo_ui_bench: the desktop program's windows on large stores.
//
//   lumo_ui_bench --table [--sizes=N,...] [--cases=ID,...]
//       every case in a child process of its own, one table of times and
//       peak resident memory (ru_maxrss of the child)
//   lumo_ui_bench [--sizes=N,...] [Google Benchmark flags]
//       the cases as plain Google Benchmark runs (what each child runs)
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
// The base stores are those of lumo_bench ($LUMO_BENCH_DIR/lumo-bench).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_text.h"
#include "benchmark_json.h"
#include "child_process.h"
#include "ui/ui_cases.h"

namespace {

// Runs the window cases either directly under Google Benchmark or as a table with a child process
// for each case. main takes out its own flags, keeps the others for the library and checks the
// case ids before any work starts. In table mode runTable builds the base stores, then starts this
// same program once per size and case without --table, so that the child takes the direct path,
// and makes a row from the child's JSON. The direct path sets the platform variable before
// creating QApplication and registers the cases before the library runs them.
int runTable(const std::vector<std::size_t>& sizes, const std::vector<std::string>& cases) {
  // All stores are built before the first child starts. The children then find them complete, and
  // their memory peaks leave out the building.
  for (std::size_t n : sizes) {
    std::string error;
    if (!prepareUiBase(n, &error)) {
      std::fprintf(stderr, "lumo_ui_bench: %s\n", error.c_str());
      return 1;
    }
  }
  const std::string program = selfPath();
  int failures = 0;
  std::printf("| case                             |         N |        time |  lines |       peak |\n");
  std::printf("|----------------------------------|-----------|-------------|--------|------------|\n");
  for (std::size_t n : sizes) {
    for (const UiCase& c : uiCases()) {
      bool wanted = cases.empty();
      for (const std::string& id : cases) wanted = wanted || id == c.id;
      if (!wanted) continue;
      const std::string name = uiBenchName(c.id, n);
      const std::string output = benchRoot() + "/ui-result-" + c.id + ".json";
      // Google Benchmark appends parts such as "/iterations:10" to the registered name. The slash
      // in the filter relies on that and keeps add_open/10000 from also selecting add_open/100000.
      const ChildResult child =
          runChild(program,
                   {"--benchmark_filter=^" + name + "/", "--benchmark_format=json",
                    "--sizes=" + std::to_string(n)},
                   output);
      const CaseResult result = parseBenchmarkJson(readFile(output));
      std::remove(output.c_str());
      // A failed case gets a short row and is counted, and the loop goes on with the next one.
      if (!child.started || child.exitCode != 0 || !result.found || result.failed) {
        ++failures;
        std::printf("| %-32s | %9zu | failed: %s |\n", c.label, n,
                    result.failed ? result.errorMessage.c_str() : "no result");
        continue;
      }
      // A negative count means that there is none to show.
      const std::string lines = result.rows < 0 ? "-" : std::to_string(result.rows);
      std::printf("| %-32s | %9zu | %11s | %6s | %7.1f MB |\n", c.label, n,
                  formatSeconds(result.seconds).c_str(), lines.c_str(),
                  child.peakKilobytes / 1024.0);
      // Shows each row as soon as its case is done, even when stdout is a pipe or file and so
      // buffered in blocks.
      std::fflush(stdout);
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {10000, 100000, 1000000};
  std::vector<std::string> cases;
  bool table = false;
  // The library expects the program name in front, as in argv; the flags not taken here follow it.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (takeFlag(argv[i], "--table", &value)) {
      table = true;
    } else if (takeFlag(argv[i], "--sizes", &value)) {
      if (!parseSizes(value, &sizes)) {
        std::fprintf(stderr, "lumo_ui_bench: --sizes wants numbers above 0, separated by commas\n");
        return 1;
      }
    } else if (takeFlag(argv[i], "--cases", &value)) {
      cases = splitList(value);
    } else {
      rest.push_back(argv[i]);
    }
  }
  // Checked before any store is built, so a mistyped id ends the program at once.
  for (const std::string& id : cases) {
    bool known = false;
    for (const UiCase& c : uiCases()) known = known || id == c.id;
    if (!known) {
      std::fprintf(stderr, "lumo_ui_bench: unknown case %s\n", id.c_str());
      return 1;
    }
  }
  // Returns before QApplication is created: the table process opens no windows, only its children
  // do.
  if (table) return runTable(sizes, cases);

  // Qt chooses its platform while QApplication is constructed, so the variable has to be set by
  // then. A value from the environment is left alone.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A count of 1 shows Qt the program name and none of the benchmark flags. QApplication keeps a
  // reference to this variable, so it must live as long as the application object.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  registerUiCases(sizes);
  int restCount = static_cast<int>(rest.size());
  // Ends the array with a null pointer as argv does; restCount was taken before and does not
  // include it.
  rest.push_back(nullptr);
  benchmark::Initialize(&restCount, rest.data());
  // Initialize removes the flags it knows, so whatever remains is unknown and stops the program
  // before a case runs.
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
