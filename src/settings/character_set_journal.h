// The journal that makes the character-set switch all or nothing across a
// crash.
//
// The switch first writes converted copies of LUMO.ABT, LUMO.BER and
// LUMO.TER under temporary names beside them; nothing of the old state
// changes until then. It then writes this journal (the new set and which
// temporary file becomes which data file) in one atomic step: from that
// moment the switch counts as made. Finishing renames each copy still there
// over its file, writes the "Zeichensatz" key and removes the journal.
// A journal found at the start of a run (a switch cut by a crash after its
// commit) is finished the same way before anything is read, so every file
// and the setting agree: all old, or all new.
#pragma once

#include <string>
#include <vector>

#include "common/character_set.h"
#include "common/file_names.h"

struct JournalMove {
  // The copy: a bare name in the directory, or the full name of one beside
  // the end of the target's link (both made by makeTempFile).
  std::string temporary;
  std::string target;     // LUMO.ABT, LUMO.BER or LUMO.TER
};

// Writes the journal durably; false when it could not be written.
bool writeCharacterSetJournal(const std::string& directory, CharacterSet target,
                              const std::vector<JournalMove>& moves);

// Finishes the switch named by the journal in `directory`, if there is
// one. True when there was none or it is finished; false when a step
// failed (the journal stays for the next run).
bool finishCharacterSetChange(const std::string& directory);

// True while a journal lies in `directory`.
bool characterSetChangePending(const std::string& directory);
