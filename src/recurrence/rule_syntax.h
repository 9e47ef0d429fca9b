// A resubmission rule as one line of text: lumo's rule syntax.
//
// "kind=K,p1=..,p2=..,p3=..,mode=M,count=N"; kind 10 takes holiday=NAME and
// offset=N instead of p1..p3; "kind=0" is no rule. The text travels in
// iCalendar files (X-LUMORASK-RULE) and on lumo's command line. Texts are
// UTF-8; the holiday's name is that of the calendar definition.
#pragma once

#include <string>

#include "store/recurrence_rule.h"

class Calendar;

// The rule's text. A kind-10 rule whose holiday the calendar does not (or
// no longer) hold names it as "holiday=?", which parses as no holiday;
// `calendar` may be null for that form only.
std::string ruleSyntaxOf(const RecurrenceRule& rule, const Calendar* calendar);

// Reads a rule text with the checks of the rule dialogs. False with a
// message (UTF-8) in `problem`; `rule` is then untouched.
bool parseRuleSyntax(const std::string& utf8Text, const Calendar& calendar, RecurrenceRule* rule,
                     std::string* problem);
