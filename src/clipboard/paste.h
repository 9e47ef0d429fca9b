// Pasting appointments: every entry of a clipboard block becomes a new
// appointment, stored through the `PasteTarget`. What an entry lacks (area,
// department, date) is asked for through `PasteQuestions`, and the user may
// have an answer serve the rest of the paste.
//
// A paste ends after the last entry, at the first question that the user
// cancels, or at the first entry the target refuses (a clash given up in
// TERMANPASSEN, a declined retry): what was stored before stays stored. A
// damaged entry (a start time or duration no program writes) is skipped
// with "Ungültige Termindaten in der Zwischenablage!" naming it, and the
// paste goes on. "LUMORASK" records are taken as they are (their times and
// durations need only fit into the day); a duration off the grid that the
// user chose to keep in CLIPDAUER is stored as it is. Reading never goes
// beyond the block.
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "clipboard/paste_questions.h"
#include "masterdata/master_data.h"
#include "store/appointment_record.h"

enum class PasteEnd {
  complete,     // every entry was stored
  cancelled,    // the user cancelled a question
  refused,      // the target did not store an entry (the paste ended there)
  damaged,      // an entry held impossible values (shown, skipped)
};

struct PasteOutcome {
  int stored = 0;
  int skipped = 0;  // damaged or refused entries
  // The first thing that went wrong; a cancel wins, since it ended the paste.
  PasteEnd end = PasteEnd::complete;
};

class Paste {
 public:
  // All three must outlive the paste. The calendar's current date is the
  // date of every new appointment until the entry gives its own.
  Paste(const Calendar& calendar, const MasterData& masterData, PasteQuestions& questions,
        PasteTarget& target);

  PasteOutcome pasteLumorask(const std::string& block);
  PasteOutcome pasteRasktk2(const std::string& block);
  PasteOutcome pasteText(const std::string& block);

  // The same for an input read piece by piece (a long file): `begin`, then
  // each piece in order through the form's `feed` while it returns true,
  // then `finish` for the outcome. A piece holds whole entries; entry
  // numbers, the answers that serve the rest and the outcome run on over
  // the pieces. `feed` returns false once the paste has ended: a question
  // was cancelled, or the input's end mark was read (a record marked last,
  // a text's zero byte), after which later pieces are not read.
  void begin();
  bool feedLumorask(const std::string& piece);
  bool feedRasktk2(const std::string& piece);
  // `final`: no piece follows, so the piece's last entry is the input's.
  bool feedText(const std::string& piece, bool final);
  PasteOutcome finish();

  // The number (from 1) of the entry being read, for a target's messages;
  // after a paste, the entry it ended at.
  int entryNumber() const { return entry_; }

 private:
  enum class Step { ok, stop };

  Appointment newAppointment() const;
  Step askArea(Appointment* a);
  Step askDepartment(Appointment* a);
  // `last`: no question about further entries is asked for the last one.
  Step askDate(const std::string& title, bool last, Appointment* a);
  Step fixDuration(Appointment* a);
  // Stores the entry, or skips a damaged one; a refused one ends the paste.
  // `takenAsTheyAre`: a record of the program's own form, whose time and
  // duration may lie off the grid.
  void store(Appointment* a, bool takenAsTheyAre);
  void skip(const Appointment& a, PasteEnd why);
  // Ends the paste at a cancelled question; always false.
  bool cancel();

  const Calendar& calendar_;
  const MasterData& masterData_;
  PasteQuestions& questions_;
  PasteTarget& target_;

  // The state of one paste.
  bool areaForAll_ = false;
  MasterId area_ = 0;
  bool departmentForAll_ = false;
  MasterId department_ = 0;
  bool dateForAll_ = false;
  DayNumber date_ = 0;
  bool roundForAll_ = false;
  bool roundUp_ = true;
  int stored_ = 0;
  int skipped_ = 0;
  int entry_ = 0;
  bool durationKept_ = false;  // of the entry being read
  PasteEnd end_ = PasteEnd::complete;
  bool ended_ = false;  // cancelled, or the end mark read
};

// Whether a start time and duration are ones this program could have
// stored: no time, or a time of day on the five-minute grid with a duration
// of 5..1440 minutes on the grid.
bool plausibleTiming(std::int16_t startTime, std::int16_t duration);
// What a duration kept off the grid in CLIPDAUER must still be: a time on
// the grid and a duration of at least a minute that ends by midnight.
bool plausibleKeptTiming(std::int16_t startTime, std::int16_t duration);
// What a record of the program's own form must be: no time, or a time of
// the day with a duration of at least a minute that ends by midnight.
bool plausibleRecordTiming(std::int16_t startTime, std::int16_t duration);
