// LumoRask.INI on disk: every section of it (the program's own, the
// reminders', the sync's) is read and written through these two, so that a
// write keeps every other line and goes in whole.
#pragma once

#include <string>

class IniFile;

// Reads the file; a missing one is empty. False when it exists and the user
// gave up reading it (after the retry question): it must then not be
// written over.
bool loadIniFile(const std::string& path, IniFile* ini);
// Replaces the file whole through writeFileAtomically; a failed write
// leaves the previous file.
bool writeIniFile(const std::string& path, const IniFile& ini);
