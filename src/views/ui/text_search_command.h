// The text search in the desktop program (command 110): the dialog
// "SEEKTXTDLG", the full scan of the store, and a list window on the hits.
#pragma once

#include <string>

class ListWindow;
class QWidget;

// The title of a search result's window: "Gesamt - \"" + the search text
// (upper-cased when case is ignored) cut to 20 characters, or its first 17
// and "..." when longer, + "\"". Windows-1252.
std::string searchTitle(const std::string& typed, bool ignoreCase);

// Lists every appointment whose text matches `typed` in a new list window
// of the frame; with no hit says "Keine Termine gefunden!" and opens
// nothing. The window, or null.
ListWindow* openSearchWindow(const std::string& typed, bool ignoreCase);

// Shows the dialog; on OK with a text, lists every appointment whose text
// matches in a new list window, or says "Keine Termine gefunden!".
void searchText(QWidget* owner);
