// Fuzz target for LUMO.UID: any bytes as the file must be judged (read or
// reported as damaged) without a crash or a hang, looked up both ways,
// and, when they were read, changed and folded into a file that reads
// again with the same entries; a damaged file is never written.
// From the first "LUMOUIDX" on, the input is the index beside the file
// (LUMOUID.IDX): whatever it holds, the same must hold.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/file_system.h"
#include "common/scripted_prompts.h"
#include "store/appointment_record.h"
#include "store/appointment_uids.h"

namespace {

std::string scratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumo_uid_fuzz_" +
                       std::to_string(::getpid()) + "/";
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Appointment appointmentNumbered(std::int32_t number) {
  Appointment a;
  a.recordNumber = number;
  a.record.date = 2460000 + number;
  a.record.setText("Termin " + std::to_string(number));
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = scratchFolder();
  const std::string path = folder + kUidFileName;
  const std::string marksPath = folder + kUidMarksFileName;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("LUMOUIDX");
  const std::string bytes = input.substr(0, split);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  if (split == std::string::npos) std::remove(marksPath.c_str());
  else std::ofstream(marksPath, std::ios::binary | std::ios::trunc) << input.substr(split);
  ScriptedPrompts prompts(MessageResult::cancel);
  ScopedPrompts promptsScope(prompts);
  AppointmentUids uids(folder);
  uids.foldJournalAt(2);
  if (!uids.load()) {
    // Damaged: every step fails and the file stays as it was.
    if (uids.problem().empty()) std::abort();
    uids.assign(appointmentNumbered(1), "x@fuzz");
    uids.removed(1);
    if (contentsOf(path) != bytes) std::abort();
    return 0;
  }
  // Lookups of a few numbers and UIDs from the input.
  for (std::int32_t n = 1; n <= 4; ++n) {
    UidEntry entry;
    uids.existingEntry(appointmentNumbered(n), &entry);
  }
  const std::string probe = bytes.substr(0, std::min<std::size_t>(size, 24));
  uids.recordFor(probe);
  uids.forEachCopy(probe.empty() ? "u" : probe, [](std::int32_t, const UidEntry&) {});
  // Changes and a fold (every second entry): what they leave reads again.
  std::string made;
  if (!uids.uidFor(appointmentNumbered(3), &made)) return 0;
  uids.assign(appointmentNumbered(5), "peer@fuzz", UidVersion{2, "20270101T000000Z"});
  uids.removed(2);
  uids.commit();
  AppointmentUids again(folder);
  if (!again.load()) std::abort();
  if (again.existingUid(appointmentNumbered(3)) != made) std::abort();
  if (again.recordFor("peer@fuzz") != 5) std::abort();
  return 0;
}
