// Fuzzes the calendar definition loader with arbitrary file contents: it
// must never crash or hang, and whatever it loads must answer every
// question about dates and write back to a file that loads the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "calendar/calendar_definition.h"
#include "calendar/calendar_info.h"
#include "calendar/month_table.h"
#include "common/file_system.h"

namespace {

std::string& fuzzDirectory() {
  static std::string directory;
  return directory;
}

// The scratch folder goes with the run (a crash leaves it for the report).
void removeFuzzDirectory() {
  const std::string& directory = fuzzDirectory();
  if (directory.empty()) return;
  for (const char* name : {"G_KAL.GK3", "G_KAL.GK~"}) ::unlink((directory + "/" + name).c_str());
  ::rmdir(directory.c_str());
}

// A folder of its own under TMPDIR (or /tmp).
const std::string& fuzzFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumo_fuzz_XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) std::abort();
    fuzzDirectory() = pattern;
    std::atexit(removeFuzzDirectory);
    return pattern + "/G_KAL.GK3";
  }();
  return path;
}

void writeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<File> file;
  if (fileSystem().create(path, &file) != kIoOk) std::abort();
  if (!contents.empty() && file->writeAt(0, contents.data(), contents.size()) != kIoOk)
    std::abort();
  file->close();
}

void exercise(Calendar& calendar) {
  for (int year : {1582, 2000, 2024, 2399}) {
    for (int n = 0; n <= 367; n += 17) calendar.holidaysOfDay(n, year);
    for (int month = 1; month <= 12; month += 5) {
      buildMonthTable(calendar, month, year);
      holidayLines(calendar, month, year);
    }
    const DayNumber first = Calendar::dayNumberOf(1, 1, year);
    for (DayNumber v = first; v < first + 370; v += 3) {
      calendar.isFreeDayNumber(v);
      calendar.holidayNameOf(v);
    }
    calendar.setCurrentDate(31, 12, year);
    calendarInfoLines(calendar);
  }
  weekdayHeads(calendar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzFile();
  writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<Calendar> calendar = loadCalendar(path);
  if (!calendar) return 0;
  exercise(*calendar);
  if (!calendar->isLoaded()) return 0;

  // A loaded definition writes back to the bytes it was read from, except
  // for what lies after its last rule and what the code pages cannot hold.
  const std::string bytes = definitionFileBytes(*calendar);
  writeFile(path, bytes);
  std::unique_ptr<Calendar> again = loadCalendar(path);
  if (!again || !again->isLoaded()) std::abort();
  if (definitionFileBytes(*again) != bytes) std::abort();
  return 0;
}
