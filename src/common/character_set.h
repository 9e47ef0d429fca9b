// The character set in which texts are stored in the data files.
//
// In memory every text is Windows-1252 (ANSI). With `ascii`, the default,
// appointment texts and master-data names are converted to the DOS code page
// (850) at the file boundary, so that the DOS edition reads them; with `ansi`
// they are stored as they are. The setting is program-wide: it is read from
// LumoRask.INI at start and changed only by the character-set switch.
#pragma once

#include <string>

enum class CharacterSet { ascii, ansi };

// The setting in force for this run (ascii until set).
CharacterSet storedCharacterSet();
void setStoredCharacterSet(CharacterSet set);

// Converts a text read from a data file to memory form, and back.
std::string textFromFile(const std::string& stored, CharacterSet set);
std::string textToFile(const std::string& text, CharacterSet set);

// Installs a setting for the lifetime of this object (for tests).
class ScopedCharacterSet {
 public:
  explicit ScopedCharacterSet(CharacterSet set);
  ~ScopedCharacterSet();
  ScopedCharacterSet(const ScopedCharacterSet&) = delete;
  ScopedCharacterSet& operator=(const ScopedCharacterSet&) = delete;

 private:
  CharacterSet previous_;
};
