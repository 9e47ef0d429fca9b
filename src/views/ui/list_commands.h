// The frame commands of the views subsystem: a new list window (116, also
// at start when the first argument names LUMO.TER), the text search (110)
// and the planning run over the file (112); with the command-line option
// "--liste", a list of every appointment at start.
#pragma once

#include "views/list_selection.h"

class MainFrame;
class ListWindow;
class QWidget;

// Opens the list of all appointments ("Gesamt", "Gesamt") at start.
constexpr const char* kWholeListOption = "--liste";

// The choice of the selection dialog, kept for the whole run so that the
// dialog opens with the previous one.
ListSelection& programListSelection();

// Opens a list window for `selection` in the frame: its period (an invalid
// one shows "Kalendarium für gewählten Zeitraum ungültig!"), the store's
// query, the title. Null when nothing was opened.
ListWindow* openListWindow(const ListSelection& selection);

// Command 116: the selection dialog on programListSelection(), then a new
// list window.
void newListWindow(QWidget* owner);

// Installs the handlers of 110, 112 and 116 in `frame`, and the
// edit-appointment dialog as the list windows' edit hook; queues the whole
// list when the program was started with kWholeListOption.
void installListCommands(MainFrame& frame);
