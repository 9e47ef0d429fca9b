// Print failure messages.
#include "printing/print_error.h"

#include "common/prompts.h"
#include "common/string_table.h"

void showPrintError(PrintStatus status) {
  int kind = static_cast<int>(status);
  // Kinds outside 0 to 7 show nothing. Kind 2 takes its text from 65004 and its caption from
  // 65005.
  if (status == PrintStatus::ok || kind < 0 || kind > 7) return;
  prompts().messageBox(stringText(65000 + 2 * kind), stringText(65001 + 2 * kind),
                       MessageIcon::exclamation, MessageButtons::ok);
}
