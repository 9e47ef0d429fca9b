// Texts given to lumo for the data files (appointment texts, names):
// checked before they are converted, so that nothing is stored that the
// user did not write. Refused are text that is not UTF-8, control
// characters (a line break, a tab, ...) and characters that the store's
// character set cannot hold (any outside Windows-1252, and under the ASCII
// setting any outside code page 850); the message names the character.
#pragma once

#include <string>

#include "common/storable_text.h"

// Checks `utf8Text` under the character set in force; on success gives it
// in Windows-1252, else prints the message and gives false.
bool readTextArgument(const std::string& utf8Text, std::string* ansiText);
