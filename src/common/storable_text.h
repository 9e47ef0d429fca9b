// Texts on their way into the data files. What the store can hold depends on
// the character set (common/character_set.h): under `ansi` every Windows-1252
// character, under `ascii` only those that code page 850 holds as well.
//
// Two ways in: what a user types is checked and refused with a message that
// names the character (textFault), so that nothing is stored that the user
// did not write; what another program wrote (an iCalendar file, a server's
// event) is adapted instead (storableText): a character the set cannot hold
// becomes a readable stand-in ("€" -> "EUR", "–" -> "-", "„" -> "\"",
// "…" -> "..."), or is dropped where none exists. Neither way ever writes
// "?" for a character.
#pragma once

#include <string>

#include "common/character_set.h"

// The message for `utf8Text`, or "" when it can be stored under `set`.
// Refused are text that is not UTF-8, control characters (`allowTab` lets a
// tab through) and characters that `set` cannot hold.
std::string textFault(const std::string& utf8Text, CharacterSet set, bool allowTab = false);
// The same for a text already in Windows-1252.
std::string ansiTextFault(const std::string& ansiText, CharacterSet set, bool allowTab = false);

// `utf8Text` in Windows-1252 with every character that `set` cannot hold
// replaced by its stand-in or dropped; bytes that are not UTF-8 are dropped
// too. `*adapted` (when given) tells whether anything was replaced or
// dropped. Control characters pass unchanged: whether they may be stored is
// the caller's rule.
std::string storableText(const std::string& utf8Text, CharacterSet set, bool* adapted = nullptr);

// The stand-in for one code point that has one ("" for a character that is
// best dropped, such as a zero-width space), or nullptr when none is known.
const char* standInFor(char32_t codePoint);
