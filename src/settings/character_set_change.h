// Switching the character set in which texts are stored, converting the
// department and area files and every appointment record to it.
//
// The switch is all or nothing, also across a crash: converted copies of
// the list files and of LUMO.TER are written beside them first, then a
// journal names the new set and the copies (the commit), then the copies
// are renamed into place and the "Zeichensatz" key is written (see
// character_set_journal.h). A failure before the commit changes no file and
// leaves the old setting in force; a failure after it leaves the journal,
// and the next start finishes the switch.
#pragma once

#include <string>

#include "settings/settings.h"

class AppointmentStore;
struct MasterData;

enum class CharacterSetChange {
  unchanged,     // the setting was already in force; no file was touched
  done,
  listsFailed,   // a list copy could not be written; nothing changed
  recordsFailed, // the copy of LUMO.TER could not be made; nothing changed
  keyFailed,     // the journal or a step after it failed (see above)
};

// Changes `settings.characterSet` and the program-wide setting to `newSet`.
// `directory` holds the list files and LumoRask.INI; `store` may be null
// when no appointment file is open.
CharacterSetChange changeCharacterSet(CharacterSet newSet, Settings& settings,
                                      const std::string& directory, MasterData& data,
                                      AppointmentStore* store);
