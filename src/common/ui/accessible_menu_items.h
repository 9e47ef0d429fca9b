// Assistive technology's view of the menu commands: a menu item's name is
// its text without the key shown after the tab ("&Neu...\tF2" is read
// "Neu..."); that key is the item's accelerator text instead.
//
// Only items whose text carries a key this way get the interface made here;
// every other action keeps Qt's own.
#pragma once

class QString;

// Registers the interface factory; safe to call more than once. Must run
// before a menu item's first interface is asked for.
void installAccessibleMenuItems();

// The parts of a menu text: the name without "&" markers and the key after
// the tab (empty when there is none).
QString menuItemName(const QString& text);
QString menuItemKey(const QString& text);
