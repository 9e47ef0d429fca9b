// A `Prompts` for tests and batch runs: answers come from a queue, and every
// box shown is recorded with its text, caption, icon and buttons.
//
// When the queue is empty a box gets its default answer (`fallback`, or for
// boxes without that button the nearest one: cancel, then no, then ok).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/prompts.h"

class ScriptedPrompts : public Prompts {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
  };

  explicit ScriptedPrompts(MessageResult fallback = MessageResult::cancel)
      : fallback_(fallback) {}

  void answer(MessageResult result) { answers_.push_back(result); }
  std::size_t pendingAnswers() const { return answers_.size(); }
  void answerRetry(RetryAnswer result);

  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageIcon icon, MessageButtons buttons) override;
  void setWaitCursor(bool on) override;
  void beep() override { ++beeps_; }

  const std::vector<Shown>& shown() const { return shown_; }
  // The captions (or, where a box has none, the texts) in order shown.
  std::vector<std::string> captions() const;
  void clear() { shown_.clear(); answers_.clear(); }
  int waitDepth() const { return waitDepth_; }
  int maxWaitDepth() const { return maxWaitDepth_; }
  int beeps() const { return beeps_; }

 private:
  std::deque<MessageResult> answers_;
  std::vector<Shown> shown_;
  MessageResult fallback_;
  int waitDepth_ = 0;
  int maxWaitDepth_ = 0;
  int beeps_ = 0;
};
