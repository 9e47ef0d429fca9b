/*
 * Checks how an I/O error code becomes a question to the user, and how errno values become such
 * codes. The recorder stands in for the message box: answers are queued before the call, and what
 * was shown is read back afterwards in the same order.
 */
#include <gtest/gtest.h>

#include "common/prompts.h"
#include "common/scripted_prompts.h"

TEST(AskIoRetry, CaptionNamesTheErrorAndTextTheFile) {
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  recorder.answer(MessageResult::yes);
  EXPECT_EQ(askIoRetry(2, "/daten/LUMO.TER"), answerRetry);
  recorder.answer(MessageResult::no);
  // 999 has no text of its own, so the caption carries the number.
  EXPECT_EQ(askIoRetry(999, "X"), answerNo);
  // Closing the box gives Cancel.
  EXPECT_EQ(askIoRetry(101, "Y"), answerCancel);
  ASSERT_EQ(recorder.shown().size(), 3u);
  EXPECT_EQ(recorder.shown()[0].caption, "Datei nicht gefunden - Wiederholen?");
  EXPECT_EQ(recorder.shown()[0].text, "/daten/LUMO.TER");
  EXPECT_EQ(recorder.shown()[0].icon, MessageIcon::stop);
  EXPECT_EQ(recorder.shown()[0].buttons, MessageButtons::yesNoCancel);
  EXPECT_EQ(recorder.shown()[1].caption, "Unbekannter Fehler (999) - Wiederholen?");
  EXPECT_EQ(recorder.shown()[2].caption, "Fehler beim Schreiben - Wiederholen?");
}

TEST(IoError, ErrnoMapsOntoTheTable) {
  // The numbers are the program's codes, not errno values: EXDEV must give 17 whatever its value
  // on the platform. ENOEXEC has no entry and passes through unchanged.
  struct Case { int errnum; bool writing; IoCode code; } cases[] = {
      {ENOENT, false, 2}, {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, false, 4},
      {EACCES, false, 5}, {EPERM, false, 5}, {EBADF, false, 6}, {EXDEV, false, 17},
      {EROFS, true, 150}, {ENOSPC, true, 101}, {EIO, false, 162}, {ENOEXEC, false, ENOEXEC},
  };
  for (const Case& c : cases) EXPECT_EQ(ioCodeFromErrno(c.errnum, c.writing), c.code) << c.errnum;
  // An errno that would read as a table code keeps its number but leaves the table.
  EXPECT_EQ(ioErrorText(ioCodeFromErrno(ENETDOWN)).rfind("Unbekannter Fehler (", 0), 0u);
}
