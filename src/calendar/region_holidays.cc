/*
 * Works out what happens when a calendar's holidays are replaced by those of a region, words that
 * as a question, and carries it out. planRegionChange reads the region's file and gathers the
 * rules found in the region files and the shipped definition; regionChangeOf then uses them to
 * tell the calendar's own holidays from supplied ones. The calendar stays untouched until
 * applyRegionChange, so a plan can be shown and dropped.
 */
#include "calendar/region_holidays.h"

#include <algorithm>

#include "calendar/calendar_definition.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"

namespace {

// Compares only what fixes the day, not the day-off flag or the year limits: two 'O' rules with
// parameter 39 match even if one is free and the other only shown. The weekday counts for 'W'
// alone, and 'S' needs no parameter.
bool sameDay(const HolidayRule& a, const HolidayRule& b) {
  if (a.letter != b.letter) return false;
  if (a.letter == kRuleLeapDay) return true;
  if (a.parameter != b.parameter) return false;
  return a.letter != kRuleWeekday || a.weekday == b.weekday;
}

bool isKnown(const HolidayRule& rule, const std::vector<HolidayRule>& known) {
  return std::any_of(known.begin(), known.end(),
                     [&](const HolidayRule& other) { return sameDay(rule, other); });
}

bool hasName(const std::vector<Holiday>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Holiday& holiday) { return holiday.name == name; });
}

// A file that is absent or cannot be read adds nothing, and the gathering goes on with the others.
void addRulesOf(const std::string& fileName, std::vector<HolidayRule>* known) {
  if (fileName.empty() || !fileSystem().exists(fileName)) return;
  std::vector<Holiday> holidays;
  if (!readRegionHolidays(fileName, &holidays)) return;
  for (const Holiday& holiday : holidays)
    if (!isKnown(holiday.rule, *known)) known->push_back(holiday.rule);
}

// Up to `most` names joined by ", ", then "..." when more remain.
std::string nameList(const std::vector<std::string>& names, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < most; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > most) text += ", ...";
  return text;
}

// A day-off holiday as the question names it: its name and its years.
std::string dayOffText(const Holiday& holiday) {
  const HolidayRule& r = holiday.rule;
  std::string text = holiday.name;
  // The test for 0 comes first because a holiday without limits has both years 0 and would
  // otherwise get " (0)". Years 2017 and 2017 give " (2017)", 2018 and 0 give " (ab 2018)".
  if (r.firstYear != 0 && r.firstYear == r.lastYear)
    text += " (" + std::to_string(r.firstYear) + ")";
  else if (r.firstYear != 0 && r.lastYear != 0)
    text += " (" + std::to_string(r.firstYear) + " bis " + std::to_string(r.lastYear) + ")";
  else if (r.firstYear != 0)
    text += " (ab " + std::to_string(r.firstYear) + ")";
  else if (r.lastYear != 0)
    text += " (bis " + std::to_string(r.lastYear) + ")";
  return text;
}

std::vector<std::string> daysOffOf(const std::vector<Holiday>& holidays) {
  std::vector<std::string> texts;
  for (const Holiday& holiday : holidays) {
    if (!holiday.rule.isDayOff()) continue;
    const std::string text = dayOffText(holiday);
    // The years are part of the text, so one name with two different spans stays as two entries,
    // and a changed span later shows up as a difference.
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  }
  return texts;
}

// The texts of `from` that `other` lacks, in the order of `from`.
std::vector<std::string> missingFrom(const std::vector<std::string>& from,
                                     const std::vector<std::string>& other) {
  std::vector<std::string> result;
  for (const std::string& text : from)
    if (std::find(other.begin(), other.end(), text) == other.end()) result.push_back(text);
  return result;
}

}  // namespace

bool readRegionHolidays(const std::string& fileName, std::vector<Holiday>* holidays) {
  std::unique_ptr<Calendar> calendar = loadCalendar(fileName);
  // On failure the caller's list is left as it was.
  if (!calendar || !calendar->isLoaded() || !calendar->hasHolidayList()) return false;
  *holidays = calendar->holidays();
  return true;
}

RegionChange regionChangeOf(const Calendar& calendar, const HolidayRegion& region,
                            const std::vector<Holiday>& regionHolidays,
                            const std::vector<HolidayRule>& knownRules) {
  RegionChange change;
  // The plan keeps a pointer, so the region must outlive it; entries of holidayRegions() do.
  change.region = &region;
  change.holidays = regionHolidays;
  for (const Holiday& holiday : calendar.holidays()) {
    // Own means that the day is neither among the known rules nor in the new region. A supplied
    // day is therefore not kept, even under another name or with other years.
    if (!isKnown(holiday.rule, knownRules) &&
        !std::any_of(regionHolidays.begin(), regionHolidays.end(),
                     [&](const Holiday& h) { return sameDay(h.rule, holiday.rule); })) {
      change.kept.push_back(holiday);
      // Own holidays go behind the region's; regionChangeQuestion relies on the list being exactly
      // these two groups.
      change.holidays.push_back(holiday);
    } else if (!hasName(regionHolidays, holiday.name) &&
               std::find(change.removed.begin(), change.removed.end(), holiday.name) ==
                   change.removed.end()) {
      // Only names that vanish are noted, each once; a name the region also has is not reported,
      // even if its rule differs.
      change.removed.push_back(holiday.name);
    }
  }
  for (const Holiday& holiday : regionHolidays)
    if (!hasName(calendar.holidays(), holiday.name) &&
        std::find(change.added.begin(), change.added.end(), holiday.name) == change.added.end())
      change.added.push_back(holiday.name);
  // Kept holidays are left out here, since they are not in the region's list and their days off
  // would be reported as ended.
  std::vector<Holiday> going;
  for (const Holiday& holiday : calendar.holidays())
    if (std::find_if(change.kept.begin(), change.kept.end(), [&](const Holiday& kept) {
          return kept.name == holiday.name && kept.rule == holiday.rule;
        }) == change.kept.end())
      going.push_back(holiday);
  const std::vector<std::string> before = daysOffOf(going), after = daysOffOf(regionHolidays);
  // With "A" and "B" free before and "B" and "C" after, "C" is new and "A" has ended.
  change.newDaysOff = missingFrom(after, before);
  change.endedDaysOff = missingFrom(before, after);
  const std::vector<Holiday>& current = calendar.holidays();
  change.changes = change.holidays.size() != current.size() || !calendar.hasHolidayList();
  // Runs only when the sizes are equal, so one index fits both lists. Position matters: the same
  // holidays in another order count as a change.
  for (std::size_t i = 0; !change.changes && i < current.size(); ++i)
    change.changes = change.holidays[i].rule != current[i].rule ||
                     change.holidays[i].name != current[i].name;
  return change;
}

bool planRegionChange(const Calendar& calendar, const HolidayRegion& region,
                      const std::string& programDir, RegionChange* change) {
  const std::string fileName = regionFileName(region, programDir);
  if (fileName.empty()) {
    prompts().messageBox("Datei " + std::string(kRegionFolder) + region.code +
                             ".GK3 nicht gefunden!",
                         "", MessageIcon::exclamation, MessageButtons::ok);
    return false;
  }
  std::vector<Holiday> regionHolidays;
  if (!readRegionHolidays(fileName, &regionHolidays)) return false;
  std::vector<HolidayRule> known;
  // The other regions are read too, so that holidays taken over from an earlier region are
  // replaced and not kept as the calendar's own.
  for (const HolidayRegion& other : holidayRegions())
    addRulesOf(regionFileName(other, programDir), &known);
  addRulesOf(shippedFileName(kDefinitionFileName), &known);
  *change = regionChangeOf(calendar, region, regionHolidays, known);
  return true;
}

void applyRegionChange(Calendar& calendar, const RegionChange& change) {
  // Without a difference the calendar is not marked as modified.
  if (!change.changes) return;
  calendar.setHolidays(change.holidays);
  calendar.setHasHolidayList(true);
  calendar.setModified(true);
}

std::string regionChangeQuestion(const RegionChange& change) {
  std::string text = "Die Feiertage des Kalenders durch die Feiertage von " +
                     regionTitle(*change.region) + " ersetzen?\n\n";
  // Cannot fall below zero, as the kept holidays are part of the list: 15 entries with 2 kept
  // leave 13 of the region.
  const std::size_t regionCount = change.holidays.size() - change.kept.size();
  text += std::to_string(regionCount) + " Feiertage der Region.\n";
  if (!change.newDaysOff.empty())
    text += "Neu arbeitsfrei: " + nameList(change.newDaysOff, 8) + ".\n";
  if (!change.endedDaysOff.empty())
    text += "Nicht mehr arbeitsfrei: " + nameList(change.endedDaysOff, 8) + ".\n";
  if (change.newDaysOff.empty() && change.endedDaysOff.empty())
    text += "Die arbeitsfreien Tage bleiben dieselben.\n";
  if (!change.removed.empty())
    text += "Es entfallen: " + nameList(change.removed, 8) + ".\n";
  if (change.kept.empty()) {
    text += "Eigene Feiertage hat der Kalender keine.";
  } else {
    std::vector<std::string> names;
    for (const Holiday& holiday : change.kept) names.push_back(holiday.name);
    text += "Eigene Feiertage bleiben am Ende der Liste: " + nameList(names, 8) + ".";
  }
  return text;
}
