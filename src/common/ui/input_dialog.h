// The one-line input dialog: caption, prompt, preset text and a limit on
// the length; the text comes back on OK. Texts are Windows-1252.
#pragma once

#include <string>

class QWidget;

// True on OK, with the entered text in `*text` (which also gives the
// preset).
bool inputText(QWidget* parent, const std::string& caption, const std::string& prompt,
               std::string* text, int maxLength);
