// Fuzzes the date parsers with arbitrary typed text: they must never crash,
// and a date they accept must be valid and survive its own text form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calendar/calendar.h"
#include "calendar/date_text.h"

namespace {

// Runs each input through both parsers on one shared calendar, which is built once and never
// freed. parseDateText leaves its result in the calendar's current date, while parseDayMonthText
// returns a number, so the current date is set to 15 June 2023 before each parse to keep one
// result from leaking into the next.
Calendar& fuzzCalendar() {
  static Calendar* calendar = [] {
    auto* c = new Calendar;
    c->setWeekdayNames(
        {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"});
    c->setMonthNames({"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August",
                      "September", "Oktober", "November", "Dezember"});
    return c;
  }();
  return *calendar;
}

std::string withoutBlanks(std::string text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Calendar& calendar = fuzzCalendar();
  calendar.setCurrentDate(15, 6, 2023);
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (parseDateText(calendar, text)) {
    const DayNumber value = calendar.currentDate();
    if (!Calendar::isInRange(value)) std::abort();
    // Moving the date back first means a second parse that succeeds without setting anything is
    // caught by the comparison below.
    calendar.setCurrentDate(15, 6, 2023);
    if (!parseDateText(calendar, withoutBlanks(dateText(value)))) std::abort();
    if (calendar.currentDate() != value) std::abort();
  } else if (calendar.currentDate() != Calendar::dayNumberOf(15, 6, 2023)) {
    // A refused text must leave the current date untouched.
    std::abort();
  }

  calendar.setCurrentDate(15, 6, 2023);
  const int n = parseDayMonthText(calendar, text);
  if (n < 0 || n > 365) std::abort();
  // 0 has no text form to read back; 1 to 365 must return unchanged.
  if (n != 0 && parseDayMonthText(calendar, dayOfYearText(calendar, n)) != n) std::abort();
  if (calendar.currentDate() != Calendar::dayNumberOf(15, 6, 2023)) std::abort();
  return 0;
}
