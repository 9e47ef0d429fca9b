// Building and reading the plain-text clipboard form: one list line per
// appointment (views/list_line.h).
//
// Reading takes each line apart the way the paste always has: day, month
// and year, then hour and minute, each a short run of digits after
// separators (tab, blank, ".", ":"); the rest of the line is the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/calendar.h"

// Every line followed by CR LF, then one zero byte.
std::string buildTextBlock(const std::vector<std::string>& lines);

// Splits a text block into lines. A line ends at CR LF, LF CR, a lone LF or
// CR, or the zero byte; the end of the block counts as a zero byte, and
// nothing behind the zero byte is read. Lines holding only blanks and tabs
// carry no appointment and are passed over.
class TextLineReader {
 public:
  explicit TextLineReader(const std::string& block);
  // The next line without its line end; `*last` when no further line with
  // content follows. False when there is none.
  bool next(std::string* line, bool* last);
  // Whether the block holds a zero byte, which ends a clipboard text: what
  // follows it is never read, in this block or a later piece.
  bool endMarkSeen() const { return end_ < size_; }

 private:
  // Moves `next_` to the start of the next line with content (or the end).
  void skipBlankLines();

  const char* data_;
  std::size_t end_;  // position of the zero byte, or the block's size
  std::size_t size_;
  std::size_t next_ = 0;
};

struct TextEntry {
  bool hasDate = false;        // day, month and year read and valid
  std::int32_t date = 0;
  std::string dateTitle;       // the line from where the date reading stopped
  std::int16_t startTime = -1;
  std::string text;            // at most 100 characters
};

// Takes one line apart. A time is taken only when it is a valid time of day
// on the five-minute grid; otherwise its characters stay in the text.
// A list line as copying and `lumo export --form text` write it (day,
// month, year, time, the area's symbol with the department, and the text,
// between tabs) carries the symbol as its code, which may be a control
// character no text may hold: such a symbol stands as a blank. Other lines
// come back unchanged.
std::string withSymbolAsText(const std::string& line);

TextEntry parseTextLine(const Calendar& calendar, const std::string& line);
