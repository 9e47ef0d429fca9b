#include "cli/cli_prompts.h"

#include "cli/command.h"
#include "common/codepage.h"

MessageResult CliPrompts::messageBox(const std::string& text, const std::string& caption,
                                     MessageIcon, MessageButtons buttons) {
  printError(ansiToUtf8(caption.empty() ? text : caption + ": " + text));
  switch (buttons) {
    case MessageButtons::ok: return MessageResult::ok;
    case MessageButtons::yesNo: return yes_ ? MessageResult::yes : MessageResult::no;
    default: return MessageResult::cancel;
  }
}
