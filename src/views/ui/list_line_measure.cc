/*
 * Finds the pixel width of a record's list line, adding a cached width and a table of character
 * advances where it can and laying out the whole shown line where it cannot.
 */
#include "views/ui/list_line_measure.h"

#include "views/ui/list_line_delegate.h"

#include <algorithm>

#include "calendar/calendar.h"
#include "common/ui/qt_text.h"
#include "views/list_line.h"
#include "views/ui/list_lines_model.h"


ListLineMeasure::ListLineMeasure(const QFontMetrics& metrics, std::vector<int> stops,
                                 int listKind)
    : metrics_(metrics), stops_(std::move(stops)), listKind_(listKind) {
  for (int byte = 0; byte < 256; ++byte)
    advance_[static_cast<std::size_t>(byte)] =
        metrics_.horizontalAdvance(toQt(std::string(1, static_cast<char>(byte))));
}

int ListLineMeasure::lineWidth(const QString& line) const {
  // QFontMetrics::size reads tab stops up to a closing 0, which stops_ itself does not hold.
  std::vector<int> array(stops_);
  array.push_back(0);
  return metrics_.size(Qt::TextExpandTabs | Qt::TextSingleLine, line, 0, array.data()).width() +
         2 * kListTextMargin;
}

std::uint16_t ListLineMeasure::width(const AppointmentRecord& record) {
  const int length = record.usableTextLength();
  bool plain = Calendar::isInRange(record.date);
  for (int i = 0; plain && i < length; ++i)
    plain = static_cast<unsigned char>(record.text[i]) >= 0x20;
  int result;
  if (!plain) {
    result = lineWidth(shownListLine(listKind_, record));
  } else {
    // Area 2 and department 5 give 0x00020005; the 16-bit casts keep a negative department from
    // spilling into the area's half.
    const std::uint32_t key = (std::uint32_t{static_cast<std::uint16_t>(record.area)} << 16) |
                              static_cast<std::uint16_t>(record.department);
    auto found = prefix_.find(key);
    if (found == prefix_.end()) {
      // Measured with its text emptied, so the kept width already includes both margins.
      AppointmentRecord head = record;
      head.textLength = 0;
      found = prefix_.emplace(key, lineWidth(shownListLine(listKind_, head))).first;
    }
    result = found->second;
    for (int i = 0; i < length; ++i)
      result += advance_[static_cast<unsigned char>(record.text[i])];
  }
  // A width of 70000 is held at 65535 instead of wrapping to 4464.
  return static_cast<std::uint16_t>(std::clamp(result, 0, 65535));
}
