// The dialog "CLIPDAUER": a pasted appointment's duration is off the
// five-minute grid; round it up or down, once or for the rest of the paste.
#pragma once

#include <string>

#include "clipboard/paste_questions.h"

class QWidget;

// `text` (Windows-1252) is the appointment's text, of which the first 100
// characters are shown. "&Abbruch" gives `keep`.
DurationChoice askClipDuration(QWidget* owner, const std::string& text);
