// The plain-text form.
#include "clipboard/text_form.h"

#include <cstring>

#include "store/appointment_record.h"

namespace {

constexpr std::size_t kTitleLength = 255;

bool isSeparator(char c) { return c == '\t' || c == ' ' || c == '.' || c == ':'; }
bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }
bool isBlankLine(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\t') return false;
  return true;
}

// Reads the short numbers of a line the way the paste has always read them.
class NumberScanner {
 public:
  explicit NumberScanner(const std::string& line) : line_(line) {}

  // Separators, then a run of digits and "-". No number when the position
  // did not move, or moved by 6 or more (the position then stays where it
  // moved), or the characters passed do not read as a signed integer
  // (leading blanks allowed; the position then goes back). After a number the next character, whatever it
  // is, and the separators behind it are passed over.
  bool read(int* value) {
    std::size_t start = pos_;
    numberFollows_ = false;
    while (pos_ < line_.size() && isSeparator(line_[pos_])) ++pos_;
    while (pos_ < line_.size() && isNumberChar(line_[pos_])) ++pos_;
    if (pos_ == start || pos_ - start >= 6) return false;
    if (!parse(line_.substr(start, pos_ - start), value)) {
      // Unlike an over-long run, characters that are no number stay with
      // the text, so that nothing the user wrote is lost.
      pos_ = start;
      return false;
    }
    if (pos_ < line_.size()) ++pos_;
    while (pos_ < line_.size() && isSeparator(line_[pos_])) ++pos_;
    numberFollows_ = pos_ < line_.size() && isNumberChar(line_[pos_]);
    return true;
  }

  std::size_t position() const { return pos_; }
  void setPosition(std::size_t pos) { pos_ = pos; }
  bool numberFollows() const { return numberFollows_; }
  std::string rest() const { return pos_ < line_.size() ? line_.substr(pos_) : std::string(); }

 private:
  static bool parse(const std::string& text, int* value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int v = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
  }

  const std::string& line_;
  std::size_t pos_ = 0;
  bool numberFollows_ = false;
};

}  // namespace

std::string buildTextBlock(const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& line : lines) {
    block += line;
    block += "\r\n";
  }
  block += '\0';
  return block;
}

TextLineReader::TextLineReader(const std::string& block)
    : data_(block.data()), size_(block.size()) {
  const void* zero = std::memchr(block.data(), '\0', block.size());
  end_ = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - block.data())
              : block.size();
  skipBlankLines();
}

void TextLineReader::skipBlankLines() {
  while (next_ < end_) {
    std::size_t stop = next_;
    while (stop < end_ && data_[stop] != '\r' && data_[stop] != '\n') ++stop;
    if (!isBlankLine(data_ + next_, stop - next_)) return;
    next_ = stop;
    if (next_ < end_) {
      char first = data_[next_++];
      if (next_ < end_ && (data_[next_] == '\r' || data_[next_] == '\n') && data_[next_] != first)
        ++next_;
    }
  }
}

bool TextLineReader::next(std::string* line, bool* last) {
  if (next_ >= end_) return false;
  std::size_t stop = next_;
  while (stop < end_ && data_[stop] != '\r' && data_[stop] != '\n') ++stop;
  line->assign(data_ + next_, stop - next_);
  next_ = stop;
  if (next_ < end_) {
    // CR LF and LF CR end a line as a pair, a lone CR or LF on its own.
    char first = data_[next_++];
    if (next_ < end_ && (data_[next_] == '\r' || data_[next_] == '\n') && data_[next_] != first)
      ++next_;
  }
  skipBlankLines();
  *last = next_ >= end_;
  return true;
}

std::string withSymbolAsText(const std::string& line) {
  // The symbol is the first byte after the fourth tab, with five tabs in all.
  std::size_t at = 0;
  for (int tab = 0; tab < 4; ++tab) {
    at = line.find('\t', at);
    if (at == std::string::npos) return line;
    ++at;
  }
  if (at >= line.size() || line.find('\t', at) == std::string::npos) return line;
  const unsigned char symbol = static_cast<unsigned char>(line[at]);
  if (symbol >= 0x20 || symbol == '\t') return line;
  std::string text = line;
  text[at] = ' ';
  return text;
}

TextEntry parseTextLine(const Calendar& calendar, const std::string& listLine) {
  TextEntry entry;
  const std::string line = withSymbolAsText(listLine);
  NumberScanner scanner(line);
  int day = 0, month = 0, year = 0;
  if (scanner.read(&day) && scanner.read(&month) && scanner.read(&year) &&
      calendar.isValidYear(year) && calendar.isValidMonth(month, year) &&
      calendar.isValidDay(day, month, year)) {
    entry.hasDate = true;
    entry.date = Calendar::dayNumberOf(day, month, year);
  }
  entry.dateTitle = scanner.rest().substr(0, kTitleLength);

  if (scanner.numberFollows()) {
    std::size_t before = scanner.position();
    int hour = 0, minute = 0;
    if (scanner.read(&hour) && scanner.read(&minute) && hour >= 0 && hour <= 23 &&
        minute >= 0 && minute <= 59 && minute % 5 == 0) {
      entry.startTime = static_cast<std::int16_t>(hour * 60 + minute);
    } else {
      scanner.setPosition(before);
    }
  }
  entry.text = scanner.rest().substr(0, AppointmentRecord::kMaxTextLength);
  return entry;
}
