// The main menu "LUMOMEN" as data: a flat sequence of entries in which a
// popup entry opens a submenu that the next `end` entry closes. The frame
// builds its menu bar from it, so the texts and command numbers live in one
// place only.
#pragma once

#include <cstddef>

enum class MenuEntryKind { popup, command, separator, end };

struct MenuEntry {
  MenuEntryKind kind;
  int command;       // 0 for popups, separators and ends
  const char* text;  // UTF-8; "\t" separates the shortcut text
};

// The entries of "LUMOMEN", top-level popups first to last.
const MenuEntry* lumoMenu(std::size_t* count);

// The index of the top-level popup that receives the MDI window list
// ("&Fenster").
constexpr int kWindowMenuIndex = 4;
