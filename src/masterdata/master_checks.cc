// Validation of edited master data.
#include "masterdata/master_checks.h"

#include "common/prompts.h"
#include "common/string_table.h"

namespace {

// Skipping the record's own id lets an edited entry keep its name. An id that is not in the list
// yet is compared with every record.
template <typename Record>
bool nameTakenByOther(const MasterList<Record>& list, MasterId id, const std::string& name) {
  for (const Record& record : list.records())
    if (record.id != id && sameName(record.name, name)) return true;
  return false;
}

}  // namespace

bool readNormalDuration(const std::string& text, std::int16_t* duration) {
  // Only the space character is stripped. A tab stays in the text and fails the digit test below,
  // and so does a blank between digits.
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  std::size_t end = text.find_last_not_of(' ') + 1;
  int value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Testing after each digit keeps the number small: at most 1440 enters the next step, giving
    // 14409 at worst, so a long row of digits cannot overflow the int.
    if (value > 1440) return false;
  }
  // "0" and "7" fail here, while "0015" passes as 15.
  if (value < 5 || value % 5 != 0) return false;
  *duration = static_cast<std::int16_t>(value);
  return true;
}

int checkDepartmentName(const DepartmentList& departments, MasterId id,
                        const std::string& name) {
  if (name.empty()) return kMsgNoName;
  if (nameTakenByOther(departments, id, name)) return kMsgDepartmentExists;
  return 0;
}

int checkArea(const AreaList& areas, MasterId id, const std::string& name,
              const std::string& durationText, std::int16_t* duration) {
  // The parsed value waits in a local, so a name refused further down leaves the caller's duration
  // untouched.
  std::int16_t value = 0;
  if (!readNormalDuration(durationText, &value)) return kMsgBadDuration;
  if (name.empty()) return kMsgNoName;
  if (nameTakenByOther(areas, id, name)) return kMsgAreaExists;
  *duration = value;
  return 0;
}

void showMasterMessage(int number) {
  const bool stop = number == kMsgDepartmentExists || number == kMsgLastDepartment ||
                    number == kMsgLastArea || number == kMsgSameDepartment ||
                    number == kMsgSameArea;
  prompts().messageBox(stringText(number), stringText(kMsgCaptionAttention),
                       stop ? MessageIcon::stop : MessageIcon::exclamation,
                       MessageButtons::ok);
}
