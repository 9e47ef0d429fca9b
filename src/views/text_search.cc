// Compiling and matching the search patterns of the text search, and the
// full scan of the store with them.
#include "views/text_search.h"

#include <algorithm>
#include <cstring>

#include "common/file_names.h"
#include "store/appointment_store.h"

namespace {

bool isWildcard(char c) { return c == kAnySequence || c == kOneCharacter; }

// The Windows-1252 umlauts: a German text search that ignores case must
// find "Übergabe" for "übergabe" and "Müller" for "MÜLLER".
constexpr unsigned char kLowerUmlauts[] = {0xE4, 0xF6, 0xFC};  // ä ö ü
constexpr unsigned char kUpperUmlauts[] = {0xC4, 0xD6, 0xDC};  // Ä Ö Ü

char upperUmlaut(char c) {
  for (std::size_t k = 0; k < sizeof kLowerUmlauts; ++k)
    if (static_cast<unsigned char>(c) == kLowerUmlauts[k]) return static_cast<char>(kUpperUmlauts[k]);
  return c;
}

// Upper-cases a-z, ä, ö and ü of `text` into `out` (room for `length`
// bytes). Eight bytes at a time: per byte, the high bit of `atLeastA` and
// `aboveZ` tells where the low seven bits lie against 'a' and 'z'; a word
// with a byte 0x80-0xFF is then gone over for the umlauts.
void upperSearchInto(const char* text, std::size_t length, char* out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t atLeastA = low + kOnes * (0x80 - 'a');
    const std::uint64_t aboveZ = low + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t lower = atLeastA & ~aboveZ & ~word & kHighBits;
    word ^= lower >> 2;
    std::memcpy(out + i, &word, 8);
    if (word & kHighBits) {
      for (std::size_t k = i; k < i + 8; ++k) out[k] = upperUmlaut(out[k]);
    }
  }
  for (; i < length; ++i) {
    const char c = text[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : upperUmlaut(c);
  }
}

// Where `literal` (not empty) first occurs in `subject` at or behind `from`,
// or npos.
std::size_t findLiteral(std::string_view subject, std::string_view literal, std::size_t from) {
  if (from > subject.size() || literal.size() > subject.size() - from) return std::string_view::npos;
  const char* const begin = subject.data();
  const char* at = begin + from;
  const char* const last = begin + (subject.size() - literal.size());
  const char first = literal[0];
  const std::size_t restLength = literal.size() - 1;
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return std::string_view::npos;
    // The last byte first: it turns most false starts away without a call.
    if (at[restLength] == literal[restLength] &&
        std::memcmp(at + 1, literal.data() + 1, restLength) == 0) {
      return static_cast<std::size_t>(at - begin);
    }
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string upperSearchText(std::string text) {
  upperSearchInto(text.data(), text.size(), text.data());
  return text;
}

SearchPattern compilePattern(const std::string& typed, bool ignoreCase) {
  std::string source = typed.substr(0, kMaxPatternLength);
  if (ignoreCase) source = upperSearchText(source);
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

bool matchesText(std::string_view text, const SearchPattern& pattern, bool ignoreCase) {
  return TextMatcher(pattern, ignoreCase).matches(text);
}

TextMatcher::TextMatcher(const SearchPattern& pattern, bool ignoreCase)
    : ignoreCase_(ignoreCase) {
  length_ = std::min(pattern.bytes.size(), kMaxPatternLength);
  std::memcpy(bytes_.data(), pattern.bytes.data(), length_);
  for (std::size_t i = 0; i < length_; ++i) hasWildcard_ = hasWildcard_ || isWildcard(bytes_[i]);
  if (!hasWildcard_) return;

  // A leading wildcard adds nothing to a match that may start anywhere; with
  // nothing else left, no piece remains and everything matches.
  std::size_t i = 0;
  while (i < length_ && isWildcard(bytes_[i])) ++i;
  while (i < length_) {
    Piece piece{static_cast<std::uint8_t>(i), 0, 0, true};
    while (i < length_ && !isWildcard(bytes_[i])) ++i;
    piece.length = static_cast<std::uint8_t>(i - piece.start);
    for (; i < length_ && isWildcard(bytes_[i]); ++i) {
      if (bytes_[i] == kOneCharacter) ++piece.skip;
      piece.floatingAfter = bytes_[i] == kAnySequence;
    }
    pieces_[pieceCount_++] = piece;
  }
}

bool TextMatcher::matches(std::string_view text) const {
  const std::size_t length = std::min(text.size(), kMaxPatternLength);
  char upper[kMaxPatternLength];
  std::string_view subject(text.data(), length);
  if (ignoreCase_) {
    upperSearchInto(text.data(), length, upper);
    subject = std::string_view(upper, length);
  }
  if (!hasWildcard_) {
    if (length_ == 0) return true;
    return findLiteral(subject, std::string_view(bytes_.data(), length_), 0) !=
           std::string_view::npos;
  }
  return matchesPieces(subject);
}

bool TextMatcher::matchesPieces(std::string_view subject) const {
  if (pieceCount_ == 0) return true;
  // `front` is where the unconsumed rest of the text begins. Every attempt
  // consumes at least the first piece, so the loop ends after at most
  // `subject.size()` attempts. A piece behind a one-character wildcard must
  // begin right at `front`; one-character wildcards at the end of the text
  // consume nothing.
  std::size_t front = 0;
  for (;;) {
    bool floating = true;
    std::size_t i = 0;
    for (; i < pieceCount_; ++i) {
      const Piece& piece = pieces_[i];
      const std::string_view literal(bytes_.data() + piece.start, piece.length);
      std::size_t found;
      if (floating) {
        found = findLiteral(subject, literal, front);
      } else {
        const bool fits = subject.size() - front >= literal.size() &&
                          std::memcmp(subject.data() + front, literal.data(), literal.size()) == 0;
        found = fits ? front : std::string_view::npos;
      }
      if (found == std::string_view::npos) break;
      front = std::min(found + piece.length + piece.skip, subject.size());
      floating = piece.floatingAfter;
    }
    if (i == pieceCount_) return true;
    if (i == 0 || front >= subject.size()) return false;
  }
}

bool listByText(AppointmentStore& store, AppointmentList& list, const SearchPattern& pattern,
                bool ignoreCase) {
  const TextMatcher matcher(pattern, ignoreCase);
  return store.listByText(list, pattern.bytes, ignoreCase,
                          TextMatch([&matcher](std::string_view text) { return matcher.matches(text); }));
}
