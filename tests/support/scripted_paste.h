// Paste questions answered from queues, and a paste target that keeps the
// stored appointments in memory, for the clipboard tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "clipboard/paste_questions.h"

class ScriptedPasteQuestions : public PasteQuestions {
 public:
  MasterId selectArea(const std::string& heading) override;
  MasterId selectDepartment(const std::string& heading) override;
  bool pickDate(const std::string& title, DayNumber* date) override;
  MessageResult askUseForFurther(int stringNumber) override;
  DurationChoice askDuration(const std::string& text) override;

  // Answers in order; an empty queue cancels.
  std::deque<MasterId> areas;
  std::deque<MasterId> departments;
  std::deque<DayNumber> dates;  // 0 cancels
  std::deque<MessageResult> further;
  std::deque<DurationChoice> durations;

  // What was asked, in order: "area:<heading>", "department:<heading>",
  // "date:<title>", "further:<n>", "duration:<text>".
  std::vector<std::string> asked;
};

class MemoryPasteTarget : public PasteTarget {
 public:
  bool store(Appointment* appointment) override;
  std::vector<Appointment> stored;
  int refuseAt = 0;  // the n-th store (from 1) is refused; 0 = never
  int calls = 0;
};
