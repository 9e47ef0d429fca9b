// The prompts of `lumo`: every box goes to stderr as "caption: text", and
// nothing is asked. The retry question and every yes/no/cancel question are
// declined; a yes/no question is answered with `yesToQuestions`, which the
// commands that ask for leave set (packing's "go ahead?") for the time they
// run. main installs one for the whole run.
#pragma once

#include <string>

#include "common/prompts.h"

class CliPrompts : public Prompts {
 public:
  explicit CliPrompts(bool yesToQuestions = false) : yes_(yesToQuestions) {}
  MessageResult messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                           MessageButtons buttons) override;
  void setWaitCursor(bool) override {}
  void beep() override {}

 private:
  bool yes_;
};
