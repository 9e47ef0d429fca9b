// Wiring printing into the main frame: command 120 "Drucker&installation...".
// Printing a list (119) is a view command of the list window (print_list.h).
#pragma once

class MainFrame;

void installPrintCommands(MainFrame& frame);
