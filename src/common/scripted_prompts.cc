// The scripted answers and the record of shown boxes.
#include "common/scripted_prompts.h"

namespace {

// True when a box with these buttons can return this result: yes fits yesNo but not okCancel. A
// button set outside the switch offers nothing.
bool offers(MessageButtons buttons, MessageResult result) {
  switch (buttons) {
    case MessageButtons::ok: return result == MessageResult::ok;
    case MessageButtons::okCancel:
      return result == MessageResult::ok || result == MessageResult::cancel;
    case MessageButtons::yesNo:
      return result == MessageResult::yes || result == MessageResult::no;
    case MessageButtons::yesNoCancel:
      return result == MessageResult::yes || result == MessageResult::no ||
             result == MessageResult::cancel;
    case MessageButtons::retryCancel:
      return result == MessageResult::retry || result == MessageResult::cancel;
  }
  return false;
}

}  // namespace

void ScriptedPrompts::answerRetry(RetryAnswer result) {
  // Inside this method the bare name would mean the method itself, so the enumerator needs the
  // leading ::.
  if (result == ::answerRetry) answer(MessageResult::yes);
  else if (result == answerNo) answer(MessageResult::no);
  else answer(MessageResult::cancel);
}

MessageResult ScriptedPrompts::messageBox(const std::string& text, const std::string& caption,
                                          MessageIcon icon, MessageButtons buttons) {
  shown_.push_back({text, caption, icon, buttons});
  MessageResult result = fallback_;
  if (!answers_.empty()) {
    // The front answer is used up even if this box has no such button; it is not kept for a later
    // box.
    result = answers_.front();
    answers_.pop_front();
  }
  if (offers(buttons, result)) return result;
  // A fallback of cancel on a yesNo box ends as no, and a queued yes on an ok box ends as ok.
  for (MessageResult nearest : {MessageResult::cancel, MessageResult::no, MessageResult::ok}) {
    if (offers(buttons, nearest)) return nearest;
  }
  return MessageResult::cancel;
}

void ScriptedPrompts::setWaitCursor(bool on) {
  // Calls nest: on, on, off leaves depth 1 and a maximum of 2.
  waitDepth_ += on ? 1 : -1;
  if (waitDepth_ > maxWaitDepth_) maxWaitDepth_ = waitDepth_;
}

std::vector<std::string> ScriptedPrompts::captions() const {
  std::vector<std::string> result;
  for (const Shown& box : shown_) result.push_back(box.caption.empty() ? box.text : box.caption);
  return result;
}
