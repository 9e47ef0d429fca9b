// The whole-process cases (see process_cases.h).
#include "process_cases.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_cases.h"
#include "bench_files.h"
#include "child_process.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "workload.h"

namespace {

// Measures one query run by a freshly started program, `lumo` or sqlite3: wall time, peak memory
// and rows. runProcessCase picks directory and program, turns the shared benchQueries() into
// arguments through lumoArguments or sqlOf, sends the child's output to a file and counts its
// lines once the clock has stopped. prepareProcessBase has to succeed for a size before that size
// is run, since it sets up the data of both engines. The add case runs on a copy of the data, so
// the prepared base keeps its number of appointments.
std::string programDirectory() {
  const std::string self = selfPath();
  return self.substr(0, self.rfind('/') + 1);
}

std::string processBase(std::size_t n) { return benchRoot() + "/cli-lumo-" + std::to_string(n); }

std::string icsFile() { return benchRoot() + "/export.ics"; }

// The sqlite3 program on the PATH, or "" when there is none.
std::string sqliteProgram() {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin";
  std::size_t start = 0;
  // `<=` together with `colon + 1` ends the walk after the last entry: for "/usr/bin" (8
  // characters) colon becomes 8, and the next start, 9, is past the end.
  while (start <= rest.size()) {
    std::size_t colon = rest.find(':', start);
    if (colon == std::string::npos) colon = rest.size();
    const std::string candidate = rest.substr(start, colon - start) + "/sqlite3";
    if (std::filesystem::exists(candidate)) return candidate;
    start = colon + 1;
  }
  return "";
}

// The columns and the list order of the program, as the SQLite engine asks.
const char kColumns[] = "SELECT id, department, area, text, date, start_time, duration ";
const char kOrder[] = " ORDER BY date, start_time < 0, start_time, text;";
// A word in the text of every generated appointment.
const char kEveryTextHolds[] = "Nr.";

std::string sqlOf(const std::string& id) {
  const BenchQueries& q = benchQueries();
  const std::string month =
      "date BETWEEN " + std::to_string(q.monthFirst) + " AND " + std::to_string(q.monthLast);
  const std::string week =
      "date BETWEEN " + std::to_string(q.weekFirst) + " AND " + std::to_string(q.weekLast);
  if (id == "proc_list_month") return kColumns + std::string("FROM appointments WHERE ") + month + kOrder;
  if (id == "proc_list_area_week") {
    return kColumns + std::string("FROM appointments WHERE area = ") + std::to_string(q.area) +
           " AND " + week + kOrder;
  }
  if (id == "proc_search") {
    return kColumns + std::string("FROM appointments NOT INDEXED WHERE text LIKE '%") +
           q.searchWord + "%'" + kOrder;
  }
  // The whole list, and a search that every text matches: what a long
  // listing costs in time and memory.
  if (id == "proc_list_all" || id == "proc_export_all")
    return kColumns + std::string("FROM appointments") + kOrder;
  if (id == "proc_search_all") {
    return kColumns + std::string("FROM appointments NOT INDEXED WHERE text LIKE '%") +
           kEveryTextHolds + "%'" + kOrder;
  }
  // proc_add: one untimed appointment, as `lumo add` stores it.
  return "INSERT INTO appointments (department, area, text, date, start_time, duration,"
         " recurrence, reserved) VALUES (1, 1, 'Neu', " +
         std::to_string(q.weekFirst) + ", -1, 5, zeroblob(17), 0);";
}

std::vector<std::string> lumoArguments(const std::string& id, const std::string& directory) {
  const BenchQueries& q = benchQueries();
  std::vector<std::string> args = {"--dir", directory + "/"};
  // The week and the month of the queries hold 10 March 2025.
  if (id == "proc_list_month") {
    args.insert(args.end(), {"list", "--month", "--date", "2025-03-10"});
  } else if (id == "proc_list_area_week") {
    args.insert(args.end(),
                {"list", "--week", "--date", "2025-03-10", "--area", std::to_string(q.area)});
  } else if (id == "proc_search") {
    args.insert(args.end(), {"search", q.searchWord});
  } else if (id == "proc_list_all") {
    args.insert(args.end(), {"list", "--all"});
  } else if (id == "proc_export_all") {
    args.insert(args.end(), {"export", "--form", "text", "--all", "-"});
  } else if (id == "proc_search_all") {
    args.insert(args.end(), {"search", kEveryTextHolds});
  } else if (id == "proc_ics_export") {
    args.insert(args.end(), {"export", "--form", "ics", "--all", icsFile()});
  } else if (id == "proc_ics_import" || id == "proc_ics_reimport") {
    args.insert(args.end(), {"--json", "import", "--form", "ics", icsFile()});
  } else {
    args.insert(args.end(), {"add", "--date", "2025-03-10", "--text", "Neu"});
  }
  return args;
}

// The number a run printed first: the export's count, or the import's
// "events" (an import may refuse the clashes the bulk-built store holds).
long countOf(const std::string& id, const std::string& output) {
  std::ifstream in(output);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool import = id == "proc_ics_import" || id == "proc_ics_reimport";
  const std::size_t at = import ? text.find("\"events\":") : 0;
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + (at ? 9 : 0));
}

// A fresh copy is still in the page cache, not on disk: the first sync of
// the case would write all of it. It goes to disk before the clock runs.
void syncFiles(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is passed over without an error; this step affects only the
    // timing, not the result.
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
}

// Counts newline bytes, so a last line without one is not counted, and a file that cannot be read
// gives 0.
long linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  long lines = 0;
  char buffer[1 << 16];
  // The last, short block makes read() fail but still leaves its bytes in gcount(). A file of
  // 70,000 bytes comes as 65,536 and then 4,464; the third round gets 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[i] == '\n';
  }
  return lines;
}

}  // namespace

const std::vector<ProcessCase>& processCases() {
  static const std::vector<ProcessCase> cases = {
      {"proc_list_month", "process: list one month"},
      {"proc_list_area_week", "process: list area, one week"},
      {"proc_search", "process: text search"},
      {"proc_list_all", "process: list --all"},
      {"proc_export_all", "process: export --all (text)"},
      {"proc_search_all", "process: search, every one a hit"},
      {"proc_add", "process: add one"},
      // The export writes the file the import then reads.
      {"proc_ics_export", "process: iCalendar export, all", true},
      {"proc_ics_import", "process: iCalendar import of it", true, 100000},
      // The same file into a copy of the store it came from, whose
      // LUMO.UID holds every UID: each event updates its appointment.
      {"proc_ics_reimport", "process: iCalendar import, all held", true},
  };
  return cases;
}

bool prepareProcessBase(std::size_t n, std::string* error) {
  const std::string directory = processBase(n);
  // The presence of LUMO.BER alone counts as a finished directory, also one from an earlier run.
  // For changed base data to get in, removeProcessBase has to be called first.
  if (std::filesystem::exists(directory + "/LUMO.BER")) return true;
  // The sqlite base is prepared here too, because the sqlite3 runs read it in place and have no
  // directory of their own.
  if (!prepareBase("lumo", n, error) || !prepareBase("sqlite", n, error)) return false;
  if (!makeEmptyDirectory(directory) ||
      !copyStoreFiles(baseDirectory("lumo", n), directory, error)) {
    // makeEmptyDirectory is given no error string, so its failure gets a text here; one set by
    // copyStoreFiles is kept. This relies on the caller passing in an empty string.
    if (error->empty()) *error = "cannot make " + directory;
    return false;
  }
  std::error_code failed;
  // With the error_code argument a missing calendar file becomes a false return instead of an
  // exception.
  std::filesystem::copy_file(programDirectory() + "G_KAL.GK3", directory + "/G_KAL.GK3", failed);
  if (failed) {
    *error = "no G_KAL.GK3 beside the program";
    return false;
  }
  // The departments and areas the generator uses.
  MasterData data;
  addWorkloadMasterData(&data);
  if (!saveList(directory + "/", data.departments) || !saveList(directory + "/", data.areas)) {
    *error = "cannot write the master data";
    return false;
  }
  return true;
}

void removeProcessBase(std::size_t n) { removeDirectory(processBase(n)); }

ProcessRun runProcessCase(const std::string& id, const std::string& engine, std::size_t n) {
  ProcessRun run;
  const bool importing = id == "proc_ics_import" || id == "proc_ics_reimport";
  const bool ics = id == "proc_ics_export" || importing;
  const bool changes = id == "proc_add" || importing;
  std::string directory = engine == "lumo" ? processBase(n) : baseDirectory("sqlite", n);
  const std::string program = engine == "lumo" ? programDirectory() + "lumo" : sqliteProgram();
  if (program.empty()) {
    run.problem = "no sqlite3 program";
    return run;
  }
  std::string work;
  std::string error;
  if (changes) {
    work = newWorkDirectory("proc-" + engine);
    if (id == "proc_ics_import") {
      // An empty store with the master data: the import fills it.
      for (const char* name : {"G_KAL.GK3", "LUMO.ABT", "LUMO.BER"}) {
        std::error_code failed;
        std::filesystem::copy_file(directory + "/" + name, work + "/" + name, failed);
      }
    } else if (!copyStoreFiles(directory, work, &error)) {
      run.problem = error;
      return run;
    }
    directory = work;
    syncFiles(work);
  }
  const std::vector<std::string> args =
      engine == "lumo" ? lumoArguments(id, directory)
                       : std::vector<std::string>{directory + "/lumo.db", sqlOf(id)};
  const std::string output = benchRoot() + "/process-output-" + engine;
  const auto start = std::chrono::steady_clock::now();
  const ChildResult child = runChild(program, args, output);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = child.peakKilobytes;
  if (!child.started) {
    run.problem = "not started";
  } else if (child.exitCode != 0 && !(importing && child.exitCode == 2)) {
    run.problem = "ended with " + std::to_string(child.exitCode);
  } else {
    run.ok = true;
    run.rows = ics ? countOf(id, output) : changes ? 1 : linesOf(output);
  }
  std::remove(output.c_str());
  if (!work.empty()) removeDirectory(work);
  return run;
}

long expectedProcessRows(const std::string& id, std::size_t n) {
  if (id == "proc_add") return 1;
  if (id == "proc_ics_export" || id == "proc_ics_import" || id == "proc_ics_reimport")
    return static_cast<long>(n);
  if (id == "proc_list_month") return expectedRows("list_month", n);
  if (id == "proc_list_area_week") return expectedRows("list_area_week", n);
  if (id == "proc_list_all" || id == "proc_export_all" || id == "proc_search_all")
    return static_cast<long>(n);
  return expectedRows("search_text", n);
}
