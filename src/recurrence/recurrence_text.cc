// Building the description line of a resubmission rule: the body by kind,
// then the free-day handling, then the count.
#include "recurrence/recurrence_text.h"

#include <cstdlib>

#include "calendar/date_text.h"
#include "recurrence/recurrence_kind.h"

namespace {

// Turns a resubmission rule into its one German line. recurrenceText picks up the kind, body words
// it from the three parameters, and for kind 10 holidayBody reads the same bytes as a holiday
// rule. Numbers are printed mostly without their sign, which becomes a word instead: "letzten" for
// counting from the end, "vor" or "nach" for an offset. The calendar may be null, so the helpers
// test it, and its name list, before asking it for a name.
std::string number(int value) { return std::to_string(value); }
std::string absolute(int value) { return std::to_string(std::abs(value)); }

// This must be true before weekdayName is called, which uses the calendar without a test of its
// own.
bool hasWeekdayNames(const Calendar* calendar) {
  return calendar != nullptr && !calendar->weekdayNames().empty();
}

// The name is cut to maxLength, and a shorter one comes back whole: "Freitag" gives "Fr" at 2,
// while at 10 even "Donnerstag" fits.
std::string weekdayName(const Calendar* calendar, int weekday, std::size_t maxLength) {
  return calendar->weekdayName(weekday).substr(0, maxLength);
}

// The weekday of kinds 5 and 6: "Fr." or, without names, "Tag5".
std::string shortWeekday(const Calendar* calendar, int weekday) {
  if (hasWeekdayNames(calendar)) return weekdayName(calendar, weekday, 2) + ".";
  return "Tag" + number(weekday + 1);
}

// Kinds 8 and 9 print the bare weekday number when there are no names.
std::string longWeekday(const Calendar* calendar, int weekday) {
  if (hasWeekdayNames(calendar)) return weekdayName(calendar, weekday, 10);
  return "Tag" + absolute(weekday);
}

// Rules agree as holidays when letter, parameter, reserved bytes and weekday
// agree; the day-off flag and the year limits do not count.
bool sameHoliday(const HolidayRule& a, const HolidayRule& b) {
  return a.letter == b.letter && a.parameter == b.parameter && a.reserved == b.reserved &&
         a.weekday == b.weekday;
}

std::string direction(int days) { return days < 0 ? "vor " : "nach "; }

std::string holidayBody(const RecurrenceRule& rule, const Calendar* calendar) {
  const HolidayRule holiday = holidayRuleOf(rule);
  const int offset = holiday.firstYear;
  std::string text;
  // An offset of -2 gives "2 Tage vor ", and 0 gives no prefix, so the holiday stands alone.
  if (offset != 0) text = absolute(offset) + " Tage " + direction(offset);

  if (calendar != nullptr && calendar->hasHolidayList()) {
    // A name from the calendar's list wins over any wording built from the rule below, and the
    // first match is taken.
    for (const Holiday& listed : calendar->holidays()) {
      if (sameHoliday(listed.rule, holiday)) return text + listed.name;
    }
  }

  const int parameter = holiday.parameter;
  auto dayOfYear = [&] {
    return calendar != nullptr ? dayOfYearText(*calendar, parameter) : number(parameter) + ". Tag";
  };
  switch (holiday.letter) {
    case kRuleAdvent:
    case kRuleEaster:
      // The bracket holds the holiday's own distance from the feast, apart from the rule's offset
      // before it. Parameter 49 with offset 1 gives "1 Tage nach  (49 Tage nach Ostersonntag)".
      // The closing bracket below depends on the same test, so the two must change together.
      if (parameter != 0) text += " (" + absolute(parameter) + " Tage " + direction(parameter);
      text += holiday.letter == kRuleAdvent ? "1. Advent" : "Ostersonntag";
      if (parameter != 0) text += ")";
      break;
    case kRuleWeekday:
      if (hasWeekdayNames(calendar)) {
        text += "dem ersten " + calendar->weekdayName(holiday.weekday);
      } else {
        text += "Tag" + number(holiday.weekday);
      }
      text += " ab dem ";
      // The fallback differs from dayOfYear above by its "d. J.", so the lambda can't simply be
      // used here.
      text += calendar != nullptr ? dayOfYearText(*calendar, parameter)
                                  : number(parameter) + ". Tag d. J.";
      break;
    case kRuleDate: {
      const char letter = static_cast<char>(rule.calendarLetter);
      // The letter stored in the rule decides on the "chr. " prefix, not the calendar passed in.
      if (letter != 'G' && letter != 'J' && letter != 'E') text += "chr. ";
      text += dayOfYear();
      break;
    }
    case 'F':
    case 'H':
    case 'M':
      text += dayOfYear();
      break;
    case kRuleLeapDay:
      if (rule.calendarLetter == 'F') text += number(parameter) + ". ";
      text += "Schalttag";
      break;
    // An unknown rule letter adds nothing, so only the offset prefix, if there is one, remains.
    default:
      break;
  }
  return text;
}

std::string body(const RecurrenceRule& rule, const Calendar* calendar) {
  // What the three values mean depends on the kind: the interval is p1 for most kinds but p3 for
  // Year, where p1 is the day and p2 the month.
  const int p1 = rule.param(1);
  const int p2 = rule.param(2);
  const int p3 = rule.param(3);
  switch (static_cast<RecurrenceKind>(rule.kind)) {
    case RecurrenceKind::Days:
      return "Jeden " + absolute(p1) + ". Tag";
    case RecurrenceKind::WorkingDays:
      return "Jeden " + absolute(p1) + ". Werktag";
    case RecurrenceKind::MonthDay:
    case RecurrenceKind::MonthWorkingDay: {
      // Both kinds share this start and differ only in the closing "Werktag". Kind 4 with 2 and -1
      // gives "Jeden 2. Mon. am 1.letzten Werktag".
      std::string text = "Jeden " + absolute(p1) + ". Mon. am " + absolute(p2) + ".";
      if (p2 < 0) text += "letzten ";
      if (rule.kind == static_cast<std::uint8_t>(RecurrenceKind::MonthWorkingDay)) text += "Werktag";
      return text;
    }
    case RecurrenceKind::MonthWeek: {
      std::string text = "Jeden " + absolute(p1) + ". Mon. i. d. " + absolute(p2) + ". ";
      if (p2 < 0) text += "letzten ";
      return text + "Woche " + shortWeekday(calendar, p3);
    }
    case RecurrenceKind::MonthWeekday: {
      std::string text = "Jeden " + absolute(p1) + ". Mon. am " + absolute(p2) + ". ";
      if (p2 < 0) text += "letzten ";
      return text + shortWeekday(calendar, p3);
    }
    case RecurrenceKind::Year:
      // Values 24, 12, 1 give "Jedes 1. Jahr am 24. 12.".
      return "Jedes " + number(p3) + ". Jahr am " + absolute(p1) + ". " + absolute(p2) + ".";
    case RecurrenceKind::Week: {
      std::string text = "Alle " + absolute(p1) + " Wochen " + longWeekday(calendar, p2);
      // The full stop follows a name only: "Alle 2 Wochen Freitag.", but "Alle 2 Wochen Tag4"
      // without names.
      if (hasWeekdayNames(calendar)) text += ".";
      return text;
    }
    case RecurrenceKind::DayOnWeekday:
      return "Wenn " + longWeekday(calendar, p2) + " auf den " + absolute(p1) + ". f\xe4llt";
    case RecurrenceKind::HolidayRelative:
      return holidayBody(rule, calendar);
    default:
      return "Keine Wiedervorlage";
  }
}

std::string modeText(int mode) {
  switch (mode) {
    case kModeExact: return " (exakt)";
    case kModeWorkdayBefore: return " (Wt. vorher)";
    case kModeWorkdayAfter: return " (Wt. danach)";
    // The literal is split because "b" and "e" are hex digits and would otherwise be read as part
    // of the \xfc escape.
    case kModeSkip: return " (Ft. \xfc" "berspringen)";
    default: return "";
  }
}

}  // namespace

std::string recurrenceText(const RecurrenceRule& rule, const Calendar* calendar) {
  // Returning here keeps the free-day handling and the count off the line of an empty rule.
  if (rule.kind == static_cast<std::uint8_t>(RecurrenceKind::None)) return "Keine Wiedervorlage";
  std::string text = body(rule, calendar);
  text += modeText(rule.holidayMode);
  text += "  ";
  // "unbegrenzt" brings its own blank, so three blanks stand before it and two before a number, as
  // in "Jeden 3. Tag (exakt)  5 Mal".
  text += rule.count == kCountUnlimited ? " unbegrenzt" : number(rule.count) + " Mal";
  // A long holiday name can push the line past the limit. In Windows-1252 a character is one byte,
  // so the cut can't split one.
  if (text.size() > kMaxRecurrenceTextLength) text.resize(kMaxRecurrenceTextLength);
  return text;
}
