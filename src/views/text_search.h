// The text search: the small pattern language of the search dialog and the
// match of one appointment text against a compiled pattern.
//
// A typed pattern knows two wildcards: "#" for any run of characters (also
// none) and "^" for exactly one character; "##" and "#^" stand for a
// literal "#" and "^". Compiling turns the wildcards into the bytes
// kAnySequence and kOneCharacter, so that the matcher works on plain bytes.
// Compiling and matching are pure and work on Windows-1252 byte strings of
// up to kMaxPatternLength characters; longer input is cut. `listByText` is
// the store's full scan with this match.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class AppointmentList;
class AppointmentStore;

constexpr std::size_t kMaxPatternLength = 255;
constexpr char kAnySequence = '\0';
constexpr char kOneCharacter = '\1';

struct SearchPattern {
  // The compiled bytes: kAnySequence and kOneCharacter are wildcards, every
  // other byte stands for itself. Upper-cased (upperSearchText) when
  // compiled to ignore case.
  std::string bytes;
};

// What ignoring case compares: a-z and the umlauts ä, ö, ü (Windows-1252)
// upper-cased, every other byte as it is.
std::string upperSearchText(std::string text);

// Compiles what the user typed. With `ignoreCase` the pattern is upper-cased
// (upperSearchText) first, so that `matchesText` need only upper-case the
// text.
SearchPattern compilePattern(const std::string& typed, bool ignoreCase);

// Whether `text` matches `pattern`. The match may begin anywhere in the text
// and may be followed by any text. `ignoreCase` must be the flag the pattern
// was compiled with.
bool matchesText(std::string_view text, const SearchPattern& pattern, bool ignoreCase);

// A pattern made ready for many texts: the wildcard check and the split into
// literal pieces are done once, and a match allocates nothing, so that a
// full scan pays only for the search itself. `matches` answers exactly as
// `matchesText` with the same pattern and flag.
class TextMatcher {
 public:
  TextMatcher(const SearchPattern& pattern, bool ignoreCase);
  bool matches(std::string_view text) const;

 private:
  // A run of literal bytes of `bytes_` and the wildcards behind it: `skip`
  // one-character wildcards, and whether the last wildcard lets the next
  // piece float (any sequence) or pins it to the spot (one character).
  struct Piece {
    std::uint8_t start;
    std::uint8_t length;
    std::uint8_t skip;
    bool floatingAfter;
  };
  // Every piece but the last holds a literal byte and a wildcard.
  static constexpr std::size_t kMaxPieces = kMaxPatternLength / 2 + 1;

  bool matchesPieces(std::string_view subject) const;

  std::array<char, kMaxPatternLength> bytes_;
  std::size_t length_ = 0;
  bool ignoreCase_ = false;
  bool hasWildcard_ = false;
  std::array<Piece, kMaxPieces> pieces_;
  std::size_t pieceCount_ = 0;
};

// Copies every appointment in use whose text matches into `list`, which
// records the compiled pattern (`textFilter`) and `ignoreCase` so that its
// window can test appointments added later. False when a read was declined
// or memory ran out (after its message); the list then holds what was found.
bool listByText(AppointmentStore& store, AppointmentList& list, const SearchPattern& pattern,
                bool ignoreCase);
