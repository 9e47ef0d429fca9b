// Wiring the clipboard into the main frame: the frame's Paste command.
// Cut and copy are view commands; the list window calls
// copyAppointments (clipboard_exchange.h) for them.
#pragma once

class MainFrame;

// Installs the handler of command 136.
void installClipboardCommands(MainFrame& frame);
