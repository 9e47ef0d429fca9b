// The program-wide context-help mode: after Shift+F1 the next click or
// command opens the help at a topic instead of acting. While the mode is on
// the help cursor is shown.
#pragma once

bool helpMode();
// Switching on shows the help cursor, switching off takes it away again;
// setting the state it already has does nothing.
void setHelpMode(bool on);
