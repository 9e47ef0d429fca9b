// Reading and writing the settings in LumoRask.INI.
//
// Sections "LumoRask" (working hours, margins, print options), "Font" (the
// print font) and "Zeichensatz" (the character set). A missing key gives its
// default; a numeric value that does not begin with a number reads as 0, and
// one beyond the 16-bit range as the default; the byte fields of the font
// take the low byte. Out-of-range values that fit are taken as they are.
//
// Writing changes only the keys named and keeps every other line of the
// file. The file is replaced as a whole through writeFileAtomically, so a
// failed write leaves the previous file. A file that exists but cannot be
// read is not written over: the write fails.
#pragma once

#include <string>

#include "common/file_names.h"
#include "settings/settings.h"

std::string settingsFilePath(const std::string& directory);

// Reads every value under the wait cursor. A missing or unreadable file
// gives the defaults; false when the file exists but could not be read.
bool readSettings(const std::string& path, Settings* settings);

// Writes the six working-hour keys.
bool writeWorkingHours(const std::string& path, const Settings& settings);
// Writes the margins, "DruckAbteilung", "DruckBereich" and the fourteen
// font keys, in that order.
bool writePrintSettings(const std::string& path, const Settings& settings);
// Writes the "Zeichensatz" key.
bool writeCharacterSet(const std::string& path, const Settings& settings);

// The character set named by a "Zeichensatz" value: its first five
// characters upper-cased are exactly "ASCII", or else ANSI.
CharacterSet characterSetFromText(const std::string& text);
const char* characterSetText(CharacterSet set);
