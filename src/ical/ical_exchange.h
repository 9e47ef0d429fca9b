// iCalendar out of and into the appointment store: what `lumo export/import
// --form ics`, the desktop program's menu entries, the clipboard and a
// dropped file share.
//
// Export (`exportCalendar`): the UIDs of the given stored appointments are
// taken from LUMO.UID (made there at first use and written before the text
// is handed out, so that a peer never sees a UID the store forgets), the
// area's and department's names from the master data, the rule's syntax
// and description from the calendar. Nothing in LUMO.TER changes.
//
// Import (`importCalendar`): every appointment of the file goes through
// `storeAppointment`, so the occupancy check runs and a clash is handled by
// the store's questions (lumo: reported with the free slots and refused;
// desktop program: the adjustment dialog). For each appointment:
//   - area: `options.area`, else X-LUMORASK-AREA when that area exists,
//     else the first CATEGORIES or LOCATION value naming an existing area,
//     else the paste questions (BERSEL, when given), else refused;
//   - department: `options.department`, else X-LUMORASK-DEPARTMENT when it
//     exists, else a name naming an existing department, else the area's
//     department;
//   - rule: X-LUMORASK-RULE-DATA when it agrees with X-LUMORASK-RULE (the
//     exact bytes), else X-LUMORASK-RULE read as lumo's rule syntax; a rule
//     that cannot be read refuses the appointment;
//   - a duration off the five-minute grid is rounded as `options.read`
//     says, or, with paste questions, as the duration question (CLIPDAUER)
//     answers; "Abbruch" there refuses the appointment;
//   - a UID that LUMO.UID already holds for a stored appointment updates
//     that appointment (its record number stays) instead of adding one; a
//     new appointment keeps the event's UID;
//   - an event read in full (none of its occurrences refused by the
//     reader) replaces the dated copies stored before under its UID: those
//     it no longer gives are deleted first (of an open-ended series only
//     those inside the window, the past stays);
//   - a cancellation (METHOD:CANCEL, STATUS:CANCELLED) deletes what was
//     stored for the event, or for the one occurrence of an override; it
//     counts as done, not as refused;
//   - an event older than the version stored for its UID (SEQUENCE, then
//     DTSTAMP, kept beside the UID in LUMO.UID) is passed over and counted
//     in `older`, not refused;
//   - each appointment's UID is committed with it: LUMO.UID's journal says
//     what is about to be stored or deleted under which UID before the
//     record is written, and the next import gives an appointment that a
//     cut left without its UID that UID back, so importing the same file
//     again after a crash adds nothing.
// Texts the store's character set cannot hold arrive with stand-ins
// (`adapted` counts them). Nothing partial is stored: an appointment is
// stored whole or refused.
// A damaged LUMO.UID stops the import before anything is stored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ical/ical_calendar.h"
#include "masterdata/department.h"

class AppointmentStore;
class Calendar;
class PasteQuestions;
struct MasterData;

// The VCALENDAR text of `appointments` (stored ones, texts in memory form).
// False with `problem` (UTF-8) when the UIDs cannot be had (a damaged or
// unwritable LUMO.UID); then no text is given.
bool exportCalendar(AppointmentStore& store, const MasterData& data, const Calendar* calendar,
                    const std::vector<Appointment>& appointments, std::string* text,
                    std::string* problem);

// Calls `visit` for each appointment to export, in file order; false when
// the store could not be read or `visit` said stop. Called twice.
using AppointmentWalk = std::function<bool(const std::function<bool(const Appointment&)>& visit)>;

// The same for a selection of any size, one event at a time: the UIDs of
// every appointment are made and written first, then `write` gets the
// file's head, each event's text and the tail. False with `problem` when
// the UIDs cannot be had, the store cannot be read or `write` fails.
bool exportCalendarStream(AppointmentStore& store, const MasterData& data,
                          const Calendar* calendar, const AppointmentWalk& walk,
                          const std::function<bool(const std::string&)>& write,
                          std::string* problem);

// How far series are expanded when the user names no end: one year after
// `today` (29 February gives 28 February), at most the calendar's last day.
DayNumber defaultExpansionEnd(DayNumber today);

struct IcalImportOptions {
  bool hasArea = false;
  MasterId area = 0;
  bool hasDepartment = false;
  MasterId department = 0;
  EventReadOptions read;  // until, rounding, zone
};

struct IcalImportSummary {
  bool unreadable = false;  // no iCalendar data, or too large
  bool unusable = false;    // LUMO.UID is damaged; nothing was stored
  bool cancelled = false;   // the user cancelled a question
  int events = 0;
  int stored = 0;
  int updated = 0;
  int refused = 0;
  int removed = 0;    // stale copies and cancelled appointments deleted
  int cancellations = 0;  // cancellations read (each counts as done)
  int adapted = 0;    // stored or updated appointments whose text was adapted
  // Appointments passed over because the store holds a newer version of
  // their event (a higher SEQUENCE, or the same with a later DTSTAMP).
  int older = 0;
  // Every problem and remark, in file order (refusals carry refused).
  std::vector<EventProblem> problems;
  // The record numbers stored or updated, in file order.
  std::vector<std::int32_t> records;
};

// `questions` may be null (lumo): what an event lacks then refuses it.
// The day an all-day event or a series falls on is its own; `calendar`
// serves the rule syntax (holiday names) only.
IcalImportSummary importCalendar(AppointmentStore& store, const MasterData& data,
                                 const Calendar& calendar, const std::string& text,
                                 const IcalImportOptions& options,
                                 PasteQuestions* questions = nullptr);

// The same for a file of any size, read one event at a time (at most one
// event's appointments are held): each event's stale copies and
// cancellations are dealt with just before its own appointments.
IcalImportSummary importCalendarStream(AppointmentStore& store, const MasterData& data,
                                       const Calendar& calendar, IcalSource& source,
                                       const IcalImportOptions& options,
                                       PasteQuestions* questions = nullptr);

// "Gespeichert: 3, aktualisiert: 1, abgelehnt: 2" (UTF-8), with "entfernt: N",
// "Texte angepasst: N" and "ältere Fassung übergangen: N" where those are not 0.
std::string importSummaryLine(const IcalImportSummary& summary);
