// The retry question and the standard message boxes, shown through the
// process-wide Prompts.
#include "common/prompts.h"

#include "common/string_table.h"

namespace {

// Until a program installs its own, boxes are answered without asking: the
// retry question and every question are declined.
class SilentPrompts : public Prompts {
 public:
  // Ignores the texts and the icon; the buttons alone decide the answer.
  MessageResult messageBox(const std::string&, const std::string&, MessageIcon,
                           MessageButtons buttons) override {
    switch (buttons) {
      case MessageButtons::ok: return MessageResult::ok;
      case MessageButtons::yesNo: return MessageResult::no;
      // Covers okCancel, retryCancel and yesNoCancel. askIoRetry asks with yesNoCancel, so it gets
      // answerCancel here and retryStep ends after the first failing step.
      default: return MessageResult::cancel;
    }
  }
  void setWaitCursor(bool) override {}
  void beep() override {}
};

SilentPrompts silentPrompts;
// Borrowed, not owned: an installed replacement must outlive the ScopedPrompts that installed it.
Prompts* currentPrompts = &silentPrompts;

}  // namespace

Prompts& prompts() { return *currentPrompts; }

// previous_ is initialised before the body runs, so it holds the old pointer and not the
// replacement.
ScopedPrompts::ScopedPrompts(Prompts& replacement) : previous_(currentPrompts) {
  currentPrompts = &replacement;
}

// Nested scopes must end in reverse order of creation, or this puts back a pointer that another
// scope has already retired.
ScopedPrompts::~ScopedPrompts() { currentPrompts = previous_; }

RetryAnswer askIoRetry(IoCode code, const std::string& fileName) {
  const std::string caption = ioErrorText(code) + " - Wiederholen?";
  switch (prompts().messageBox(fileName, caption, MessageIcon::stop,
                               MessageButtons::yesNoCancel)) {
    case MessageResult::yes: return answerRetry;
    case MessageResult::no: return answerNo;
    default: return answerCancel;
  }
}

void showOutOfMemory() {
  prompts().messageBox("Zuwenig Speicherplatz!", "", MessageIcon::exclamation,
                       MessageButtons::ok);
}

void showListError() {
  prompts().messageBox("Listenfehler!", "Fehler", MessageIcon::none, MessageButtons::ok);
}

void showTextMessage(int textNumber, int captionNumber) {
  prompts().messageBox(stringText(textNumber), captionNumber ? stringText(captionNumber) : "",
                       MessageIcon::exclamation, MessageButtons::ok);
}

WaitCursor::WaitCursor() { prompts().setWaitCursor(true); }
// The current Prompts is looked up again here, so a ScopedPrompts must not begin or end in between
// without its counterpart, or "on" and "off" reach different objects.
WaitCursor::~WaitCursor() { prompts().setWaitCursor(false); }
