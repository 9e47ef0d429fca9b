// Compiling and matching the search patterns of the text search, and the
// full scan of the store with them.
#include "views/text_search.h"

#include <vector>

#include "common/file_names.h"
#include "store/appointment_store.h"

namespace {

bool isWildcard(char c) { return c == kAnySequence || c == kOneCharacter; }

// A maximal run of literal bytes and the wildcards that follow it.
struct Piece {
  std::string literal;
  std::string wildcards;
};

std::vector<Piece> splitPieces(const std::string& pattern) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < pattern.size()) {
    Piece piece;
    while (i < pattern.size() && !isWildcard(pattern[i])) piece.literal += pattern[i++];
    while (i < pattern.size() && isWildcard(pattern[i])) piece.wildcards += pattern[i++];
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace

SearchPattern compilePattern(const std::string& typed, bool ignoreCase) {
  std::string source = typed.substr(0, kMaxPatternLength);
  if (ignoreCase) source = upperAscii(source);
  SearchPattern pattern;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '#') {
      if (i + 1 < source.size() && (source[i + 1] == '#' || source[i + 1] == '^')) {
        pattern.bytes += source[++i];
      } else {
        pattern.bytes += kAnySequence;
      }
    } else if (c == '^') {
      pattern.bytes += kOneCharacter;
    } else {
      pattern.bytes += c;
    }
  }
  return pattern;
}

bool matchesText(const std::string& text, const SearchPattern& pattern, bool ignoreCase) {
  std::string subject = text.substr(0, kMaxPatternLength);
  if (ignoreCase) subject = upperAscii(subject);
  const std::string bytes = pattern.bytes.substr(0, kMaxPatternLength);

  bool hasWildcard = false;
  for (char c : bytes) hasWildcard = hasWildcard || isWildcard(c);
  if (!hasWildcard) return subject.find(bytes) != std::string::npos;

  // A leading wildcard adds nothing to a match that may start anywhere.
  std::size_t start = 0;
  while (start < bytes.size() && isWildcard(bytes[start])) ++start;
  if (start == bytes.size()) return true;
  const std::vector<Piece> pieces = splitPieces(bytes.substr(start));

  // `front` is where the unconsumed rest of the text begins. Every attempt
  // consumes at least the first piece, so the loop ends after at most
  // `subject.size()` attempts.
  std::size_t front = 0;
  for (;;) {
    bool floating = true;
    bool allFitted = true;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::size_t found = subject.find(pieces[i].literal, front);
      const bool fits = found != std::string::npos && (floating || found == front);
      if (!fits) {
        if (i == 0) return false;
        allFitted = false;
        break;
      }
      front = found + pieces[i].literal.size();
      for (char wildcard : pieces[i].wildcards) {
        if (wildcard == kOneCharacter) {
          if (front < subject.size()) ++front;
          floating = false;
        } else {
          floating = true;
        }
      }
    }
    if (allFitted) return true;
    if (front >= subject.size()) return false;
  }
}

bool listByText(AppointmentStore& store, AppointmentList& list, const SearchPattern& pattern,
                bool ignoreCase) {
  return store.listByText(list, pattern.bytes, ignoreCase, [&](const std::string& text) {
    return matchesText(text, pattern, ignoreCase);
  });
}
