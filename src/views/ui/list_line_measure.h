// The width of a list window's line without laying the line out: the part
// up to the text column is measured once per area and department (it holds
// only the columns' tab stops and the symbol and department name), and the
// text adds the advance of each of its characters from a table made once
// per font. Lines with a date outside the calendar or control characters in
// their text are measured whole. The widths feed the horizontal scroll
// range, which follows the widest line.
#pragma once

#include <QFontMetrics>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/appointment_record.h"

class ListLineMeasure {
 public:
  // `stops` are the list's tab stops in pixels (listTabStops).
  ListLineMeasure(const QFontMetrics& metrics, std::vector<int> stops, int listKind);

  std::uint16_t width(const AppointmentRecord& record);
  // The width of a whole line as the delegate draws it.
  int lineWidth(const QString& line) const;

 private:
  QFontMetrics metrics_;
  std::vector<int> stops_;
  int listKind_;
  std::array<int, 256> advance_{};
  std::unordered_map<std::uint32_t, int> prefix_;
};
