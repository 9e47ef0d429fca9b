#include "cli/cli_prompts.h"

#include "cli/command.h"
#include "common/codepage.h"

namespace {

// The retry question's caption ends in this; lumo cannot ask it, so it
// says what failed and with which file.
constexpr char kRetrySuffix[] = " - Wiederholen?";

}  // namespace

MessageResult CliPrompts::messageBox(const std::string& text, const std::string& caption,
                                     MessageIcon, MessageButtons buttons) {
  std::string shownCaption = caption;
  const std::size_t suffix = sizeof kRetrySuffix - 1;
  if (shownCaption.size() > suffix &&
      shownCaption.compare(shownCaption.size() - suffix, suffix, kRetrySuffix) == 0) {
    shownCaption.resize(shownCaption.size() - suffix);
  }
  printError(ansiToUtf8(shownCaption.empty() ? text : shownCaption + ": " + text));
  switch (buttons) {
    case MessageButtons::ok: return MessageResult::ok;
    case MessageButtons::yesNo: return yes_ ? MessageResult::yes : MessageResult::no;
    default: return MessageResult::cancel;
  }
}
