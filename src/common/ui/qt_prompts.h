// The desktop program's `Prompts`: application-modal QMessageBox boxes owned
// by the active window, the override cursor as the wait cursor, and the
// system beep. The mouse pointer is the arrow while a box is shown, so the
// retry question never sits under an hourglass.
#pragma once

#include "common/prompts.h"

class QtPrompts : public Prompts {
 public:
  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageIcon icon, MessageButtons buttons) override;
  void setWaitCursor(bool on) override;
  void beep() override;
};

// The caption a box without one of its own gets.
constexpr const char* kDefaultCaption = "LumoRask";
