// Scripted paste questions and the in-memory paste target.
#include "support/scripted_paste.h"

// Records the question before looking at the queue, so a question that ends in a cancel also shows
// up in `asked`.
MasterId ScriptedPasteQuestions::selectArea(const std::string& heading) {
  asked.push_back("area:" + heading);
  if (areas.empty()) return kNoId;
  MasterId id = areas.front();
  areas.pop_front();
  return id;
}

MasterId ScriptedPasteQuestions::selectDepartment(const std::string& heading) {
  asked.push_back("department:" + heading);
  if (departments.empty()) return kNoId;
  MasterId id = departments.front();
  departments.pop_front();
  return id;
}

bool ScriptedPasteQuestions::pickDate(const std::string& title, DayNumber* date) {
  asked.push_back("date:" + title);
  // A 0 at the front cancels without being popped and leaves `*date` untouched, so it answers
  // later calls the same way.
  if (dates.empty() || dates.front() == 0) return false;
  *date = dates.front();
  dates.pop_front();
  return true;
}

MessageResult ScriptedPasteQuestions::askUseForFurther(int stringNumber) {
  asked.push_back("further:" + std::to_string(stringNumber));
  if (further.empty()) return MessageResult::cancel;
  MessageResult answer = further.front();
  further.pop_front();
  return answer;
}

DurationChoice ScriptedPasteQuestions::askDuration(const std::string& text) {
  asked.push_back("duration:" + text);
  // An empty queue answers with `keep` and false here, since a DurationChoice is returned instead
  // of an id.
  if (durations.empty()) return DurationChoice{DurationChoice::keep, false};
  DurationChoice choice = durations.front();
  durations.pop_front();
  return choice;
}

bool MemoryPasteTarget::store(Appointment* appointment) {
  ++calls;
  // Refused calls count too: with refuseAt 2, the second call stores nothing and the third becomes
  // record 2.
  if (refuseAt != 0 && calls == refuseAt) return false;
  // Numbered from 1 and set before the copy, so the caller's appointment and the stored one agree.
  appointment->recordNumber = static_cast<std::int32_t>(stored.size() + 1);
  stored.push_back(*appointment);
  return true;
}
