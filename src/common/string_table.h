// The program's string table: numbered texts shown in message boxes,
// captions and dialogs. The numbers are the resource numbers the rest of the
// program refers to; they never change.
#pragma once

#include <string>

// The text of string `number` in Windows-1252; empty when there is none.
std::string stringText(int number);
// The same text in UTF-8, for the windows.
const char* stringTextUtf8(int number);
