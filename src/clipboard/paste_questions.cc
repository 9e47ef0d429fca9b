// The yes/no/cancel question of the paste as a message box.
#include "clipboard/paste_questions.h"

#include "common/string_table.h"

MessageResult askUseForFurtherWithPrompts(int stringNumber) {
  return prompts().messageBox(stringText(stringNumber), stringText(40), MessageIcon::question,
                              MessageButtons::yesNoCancel);
}
