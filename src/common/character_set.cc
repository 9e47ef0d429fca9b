// The program-wide character-set setting and the conversions it implies.
#include "common/character_set.h"

#include "common/codepage.h"

namespace {
CharacterSet currentSet = CharacterSet::ascii;
}

CharacterSet storedCharacterSet() { return currentSet; }
void setStoredCharacterSet(CharacterSet set) { currentSet = set; }

// The caller passes the set; the program-wide setting is not consulted here, so a file can be read
// in one set and written back in the other.
std::string textFromFile(const std::string& stored, CharacterSet set) {
  return set == CharacterSet::ascii ? oemToAnsi(stored) : stored;
}

std::string textToFile(const std::string& text, CharacterSet set) {
  return set == CharacterSet::ascii ? ansiToOem(text) : text;
}

// The old setting is saved before the body replaces it, so nested scopes must end in reverse order
// to restore it.
ScopedCharacterSet::ScopedCharacterSet(CharacterSet set) : previous_(currentSet) {
  currentSet = set;
}
ScopedCharacterSet::~ScopedCharacterSet() { currentSet = previous_; }
