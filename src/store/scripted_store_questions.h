// A `StoreQuestions` for tests: answers come from queues, and every question
// is recorded. An empty queue gives up (-1, or ClashChoice::giveUp).
#pragma once

#include <deque>
#include <vector>

#include "store/store_questions.h"

// Each kind of question has its own queue, so answers stay in order within a kind but not across
// kinds. A test queues its answers before the code under test asks, then reads the public vectors
// to see what was asked.
class ScriptedStoreQuestions : public StoreQuestions {
 public:
  struct ClashAsked {
    Appointment appointment;
    std::int16_t longestDuration;
  };

  void answerClash(ClashChoice choice) { clashAnswers_.push_back(choice); }
  void answerSlot(int index) { slotAnswers_.push_back(index); }
  void answerTime(int index) { timeAnswers_.push_back(index); }

  ClashChoice askClash(const Appointment& appointment, std::int16_t longestDuration) override {
    clashes.push_back({appointment, longestDuration});
    return pop(clashAnswers_, ClashChoice::giveUp);
  }
  // Only the offered slots are recorded, as a copy, so a test can still read them after the
  // caller's vector is gone.
  int chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>& slots) override {
    offeredSlots.push_back(slots);
    return pop(slotAnswers_, -1);
  }
  int chooseStartTime(const FreeSlot& slot) override {
    timeSlots.push_back(slot);
    return pop(timeAnswers_, -1);
  }

  std::vector<ClashAsked> clashes;
  std::vector<std::vector<FreeSlot>> offeredSlots;
  std::vector<FreeSlot> timeSlots;

 private:
  template <typename T>
  static T pop(std::deque<T>& queue, T fallback) {
    // This test must come first, because front() on an empty deque is undefined.
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }

  std::deque<ClashChoice> clashAnswers_;
  std::deque<int> slotAnswers_;
  std::deque<int> timeAnswers_;
};
