/*
 * Gates command line texts: textFault checks the UTF-8 first, and only a text without fault is
 * converted.
 */
#include "cli/text_argument.h"

#include "cli/command.h"
#include "common/codepage.h"
#include "common/storable_text.h"
#include "settings/settings_file.h"

// On a fault `ansiText` is left untouched.
bool readTextArgument(const std::string& utf8Text, std::string* ansiText) {
  const std::string fault = textFault(utf8Text, storedCharacterSet());
  if (!fault.empty()) {
    printError(fault);
    return false;
  }
  *ansiText = utf8ToAnsi(utf8Text);
  return true;
}
