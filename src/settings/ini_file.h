// A sectioned key=value text file (LumoRask.INI) held as its lines, so that
// changing one key leaves every other line, key, comment and blank line as
// it was, down to the line endings.
//
// Section and key names compare case-insensitively (a-z only), as on the
// original platform; the first section and the first key of a name count.
// Lines starting with ";" are comments. Values are trimmed of blanks, and a
// value in double quotes loses its quotes. Texts are bytes (Windows-1252).
#pragma once

#include <string>
#include <vector>

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const std::string& text);

  // The value of `key` in `section`; false when there is none.
  bool value(const std::string& section, const std::string& key, std::string* value) const;
  // The names of the keys of `section`, in the file's order, as written.
  std::vector<std::string> keys(const std::string& section) const;

  // Sets `key` in `section`: an existing line gets the new value behind its
  // "=", a new key goes after the last line of its section, and a new
  // section goes at the end of the file.
  void setValue(const std::string& section, const std::string& key, const std::string& value);

  // The whole file as text.
  std::string text() const;

 private:
  struct Line {
    std::string content;  // without the line ending
    std::string ending;   // "\r\n", "\n" or "" (last line without one)
  };

  // The index of the header line of `section`, or -1.
  int findSection(const std::string& section) const;
  // The index of the line of `key` in the section whose header is at
  // `header` (-1 for none), and where the section's lines end.
  int findKey(int header, const std::string& key, int* sectionEnd) const;
  std::string newLineEnding() const;

  std::vector<Line> lines_;
};
