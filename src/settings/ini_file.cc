// Parsing and line-preserving editing of initialisation files.
#include "settings/ini_file.h"

#include "common/file_names.h"

namespace {

// Strips blanks and tabs only; a text of nothing else becomes empty.
std::string trim(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool sameKey(const std::string& a, const std::string& b) { return upperAscii(a) == upperAscii(b); }

// The name of a section header line, or false when the line is none.
bool sectionName(const std::string& line, std::string* name) {
  const std::string trimmed = trim(line);
  if (trimmed.empty() || trimmed[0] != '[') return false;
  // A header without its "]" still counts and its name runs to the end of the line, so "[Font" and
  // "[ Font ]" both name the section "Font".
  const std::size_t close = trimmed.find(']');
  *name = trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// Splits a key line at its "="; false for comments and lines without one.
bool keyLine(const std::string& line, std::string* key, std::size_t* equals) {
  // The trimmed copy serves only to recognise comments and headers. The position of "=" is taken
  // in the untrimmed line, because callers use it on the stored content.
  const std::string trimmed = trim(line);
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[') return false;
  *equals = line.find('=');
  if (*equals == std::string::npos) return false;
  *key = trim(line.substr(0, *equals));
  return true;
}

}  // namespace

// Cuts the text so that joining content and ending of every line gives it back byte for byte,
// which text() relies on. "a\r\nb" becomes "a" with "\r\n" and "b" with an empty ending; a newline
// at the very end adds no further empty line.
IniFile::IniFile(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    Line line;
    if (newline == std::string::npos) {
      line.content = text.substr(start);
      start = text.size();
    } else {
      std::size_t end = newline;
      line.ending = "\n";
      // The check against `start` keeps an empty line from looking at the character before it,
      // which belongs to the previous line.
      if (end > start && text[end - 1] == '\r') {
        --end;
        line.ending = "\r\n";
      }
      line.content = text.substr(start, end - start);
      start = newline + 1;
    }
    lines_.push_back(line);
  }
}

int IniFile::findSection(const std::string& section) const {
  std::string name;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (sectionName(lines_[i].content, &name) && sameKey(name, section))
      return static_cast<int>(i);
  return -1;
}

int IniFile::findKey(int header, const std::string& key, int* sectionEnd) const {
  int found = -1;
  // Starting at the header makes an empty section end right behind it, so *sectionEnd is at least
  // header + 1.
  int lastContent = header;
  std::size_t i = header + 1;
  std::string name;
  for (; i < lines_.size(); ++i) {
    if (sectionName(lines_[i].content, &name)) break;
    // Comments and blank lines at the end of a section usually introduce
    // the next one, so new keys go before them.
    const std::string trimmed = trim(lines_[i].content);
    if (!trimmed.empty() && trimmed[0] != ';') lastContent = static_cast<int>(i);
    std::size_t equals = 0;
    if (found < 0 && keyLine(lines_[i].content, &name, &equals) && sameKey(name, key))
      found = static_cast<int>(i);
  }
  *sectionEnd = lastContent + 1;
  return found;
}

bool IniFile::value(const std::string& section, const std::string& key,
                    std::string* value) const {
  const int header = findSection(section);
  if (header < 0) return false;
  int sectionEnd = 0;
  const int line = findKey(header, key, &sectionEnd);
  if (line < 0) return false;
  const std::string& content = lines_[line].content;
  // Only the first "=" separates, so "a=b=c" has the value "b=c".
  std::string result = trim(content.substr(content.find('=') + 1));
  // The length check keeps a single quote character from serving as both the opening and the
  // closing one.
  if (result.size() >= 2 && result.front() == '"' && result.back() == '"')
    result = result.substr(1, result.size() - 2);
  *value = result;
  return true;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
  std::vector<std::string> names;
  const int header = findSection(section);
  if (header < 0) return names;
  std::string name;
  // A key that occurs twice is listed twice, although value() reads only its first line.
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (sectionName(lines_[i].content, &name)) break;
    std::size_t equals = 0;
    if (keyLine(lines_[i].content, &name, &equals)) names.push_back(name);
  }
  return names;
}

// Added lines take the ending of the first line that has one, so a file with "\r\n" gets "\r\n"; a
// text without line breaks gets "\n".
std::string IniFile::newLineEnding() const {
  for (const Line& line : lines_)
    if (!line.ending.empty()) return line.ending;
  return "\n";
}

void IniFile::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
  const std::string ending = newLineEnding();
  int header = findSection(section);
  if (header < 0) {
    if (!lines_.empty()) {
      // Without an ending on the last line the new header would be glued to it.
      if (lines_.back().ending.empty()) lines_.back().ending = ending;
      // One blank line sets the new section off, unless the file already ends in one.
      if (!trim(lines_.back().content).empty()) lines_.push_back({"", ending});
    }
    lines_.push_back({"[" + section + "]", ending});
    lines_.push_back({key + "=" + value, ending});
    return;
  }
  int sectionEnd = 0;
  const int line = findKey(header, key, &sectionEnd);
  if (line >= 0) {
    std::string& content = lines_[line].content;
    // Blanks behind the "=" are kept and everything after them is replaced, quotes included:
    // "Width =  12" set to 14 becomes "Width =  14".
    std::size_t valueStart = content.find('=') + 1;
    while (valueStart < content.size() && (content[valueStart] == ' ' || content[valueStart] == '\t'))
      ++valueStart;
    content = content.substr(0, valueStart) + value;
    return;
  }
  // The line before the insertion point is the header or a later line of the section, so the index
  // is valid. If it is the file's last line, it may still lack an ending.
  if (lines_[sectionEnd - 1].ending.empty()) lines_[sectionEnd - 1].ending = ending;
  lines_.insert(lines_.begin() + sectionEnd, Line{key + "=" + value, ending});
}

std::string IniFile::text() const {
  std::string out;
  for (const Line& line : lines_) out += line.content + line.ending;
  return out;
}
