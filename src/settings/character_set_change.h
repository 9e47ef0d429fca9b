// Switching the character set in which texts are stored, converting the
// department and area files and every appointment record to it.
//
// The conversion is all or nothing as far as the files allow: when a list
// or a record cannot be written (the user declined the retry question), the
// records already converted are converted back, the lists are saved again
// in the old set, and the old setting stays in force, so that the files and
// LumoRask.INI keep agreeing. Only after a complete conversion is the
// "Zeichensatz" key written; when that fails, the conversion is undone too.
#pragma once

#include <string>

#include "settings/settings.h"

class AppointmentStore;
struct MasterData;

enum class CharacterSetChange {
  unchanged,     // the setting was already in force; no file was touched
  done,
  listsFailed,   // a list file could not be written
  recordsFailed, // a record could not be written
  keyFailed,     // everything converted, but the key could not be written
};

// Changes `settings.characterSet` and the program-wide setting to `newSet`.
// `directory` holds the list files and LumoRask.INI; `store` may be null
// when no appointment file is open.
CharacterSetChange changeCharacterSet(CharacterSet newSet, Settings& settings,
                                      const std::string& directory, MasterData& data,
                                      AppointmentStore* store);
