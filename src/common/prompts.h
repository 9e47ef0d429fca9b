// The one way the core talks to the user.
//
// The core shows message boxes, asks the I/O retry question and switches the
// wait cursor only through `Prompts`. The desktop program implements it with
// Qt message boxes, the command-line program answers without asking, and the
// tests use `ScriptedPrompts`, which replays queued answers and records every
// box. Texts cross this interface as Windows-1252 byte strings.
//
// One `Prompts` is current for the whole process (`prompts()`); a test or a
// program installs its own with `ScopedPrompts`.
#pragma once

#include <cstdint>
#include <string>

#include "common/io_error.h"

enum class MessageIcon { none, information, exclamation, question, stop };
enum class MessageButtons { ok, okCancel, yesNo, yesNoCancel, retryCancel };
// The answers keep the numbers of the original platform's dialog results.
enum class MessageResult : int { ok = 1, cancel = 2, retry = 4, yes = 6, no = 7 };

// The result of the retry question.
using RetryAnswer = std::int16_t;
constexpr RetryAnswer answerRetry = 10000;
constexpr RetryAnswer answerNo = 7;
constexpr RetryAnswer answerCancel = 10001;

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows a modal box and returns the button chosen; closing the box counts
  // as cancel (or as no where the box has no cancel, ok where it has only ok).
  // An empty caption means the system's default caption.
  virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                   MessageIcon icon, MessageButtons buttons) = 0;
  // Wait cursor on or off; calls nest.
  virtual void setWaitCursor(bool on) = 0;
  virtual void beep() = 0;
};

Prompts& prompts();

// Installs a `Prompts` for the lifetime of this object and restores the
// previous one afterwards.
class ScopedPrompts {
 public:
  explicit ScopedPrompts(Prompts& replacement);
  ~ScopedPrompts();
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  Prompts* previous_;
};

// The retry question after a failed file step: caption "<error text> -
// Wiederholen?", text the file name, stop icon, Yes/No/Cancel.
RetryAnswer askIoRetry(IoCode code, const std::string& fileName);

// Runs `step` (returning an IoCode) until it succeeds or the user declines
// to retry. Returns the last code: 0 on success, else the failing code.
template <typename Step>
IoCode retryStep(const std::string& fileName, Step step) {
  for (;;) {
    IoCode code = step();
    if (code == kIoOk) return kIoOk;
    if (askIoRetry(code, fileName) != answerRetry) return code;
  }
}

// "Zuwenig Speicherplatz!", exclamation icon, default caption.
void showOutOfMemory();
// "Listenfehler!" under the caption "Fehler", no icon.
void showListError();
// Text and (unless 0) caption from the string table, exclamation icon.
void showTextMessage(int textNumber, int captionNumber);

// Shows the wait cursor for the lifetime of this object.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
