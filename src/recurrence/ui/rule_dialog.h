// The part that the eight resubmission rule dialogs share: the holiday
// radios, the count with "unbegrenzt", the buttons O&k, &Abbrechen and
// K&eine Wiedervorlage, the reading of number fields with their messages,
// and the rule each dialog hands back.
//
// A dialog starts from the stored rule and builds a new one only on O&k:
// from 17 zero bytes, with every field checked; the first invalid field
// shows its message and the dialog stays open with the entries as typed.
#pragma once

#include <QLabel>  // row() takes the labels of makeLabelFor as widgets
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "calendar/calendar.h"
#include "common/ui/resource_dialog.h"
#include "store/recurrence_rule.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The ids of the controls that every rule dialog has, which differ from
// dialog to dialog.
struct RuleCommonIds {
  int exact;       // "Anzeigen"
  int before;      // "Werktag davor"
  int after;       // "Werktag danach"
  int skip;        // "Überspringen"
  int count;       // the count edit
  int unlimited;   // "unbegrenzt"
};

// The result of exec() for "K&eine Wiedervorlage".
constexpr int kNoRuleResult = 3;

class RuleDialog : public ResourceDialog {
  Q_OBJECT

 public:
  // `ownKind` says whether the stored rule is of a kind this dialog edits;
  // it decides whether stored values are shown.
  RuleDialog(const char* resourceName, const RuleCommonIds& ids, Calendar& calendar,
             const RecurrenceRule& stored, bool ownKind, QWidget* parent);

  // Runs the dialog; true when it wrote `rule` (O&k or K&eine Wiedervorlage).
  bool run(RecurrenceRule& rule);

 protected:
  // Lays out the subclass's value rows above the common part. Call once,
  // at the end of the subclass's constructor.
  void finishLayout(QBoxLayout* values);

  // Sets the kind and the value fields of `rule` (which already holds the
  // holiday mode and the count). False after showing the message of the
  // first invalid field.
  virtual bool readValues(RecurrenceRule& rule) = 0;

  Calendar& calendar() const { return calendar_; }
  const RecurrenceRule& stored() const { return stored_; }
  bool ownKind() const { return ownKind_; }

  QLineEdit* numberEdit(int id);
  // Shows `value` in the edit; a value that the edit cannot hold in full
  // (a damaged rule) leaves it empty rather than cut, so that O&k refuses it.
  void showNumber(int id, int value);
  // Reads the edit as a whole decimal number in low..high (0 excluded when
  // `nonZero`). Otherwise shows string `message`, puts the focus into the
  // edit and gives false.
  bool readNumber(int id, int low, int high, bool nonZero, int message, std::int16_t* value);

  // A drop-down list of the calendar's weekday names showing `weekday`
  // (the first name when out of range).
  QComboBox* weekdayList(int id, int weekday);

  // The widgets side by side, left-aligned.
  static QBoxLayout* row(std::initializer_list<QWidget*> widgets);

  // O&k is refused (greyed) while a list the rule needs is empty.
  void setAcceptable(bool acceptable);

 private:
  void acceptClicked() override;

  RuleCommonIds ids_;
  Calendar& calendar_;
  RecurrenceRule stored_;
  bool ownKind_;
  QButtonGroup* modes_ = nullptr;
  bool acceptable_ = true;
  RecurrenceRule result_;
};

// The program's calendar, or an empty one of kind "G" before it exists.
Calendar& ruleCalendar();

// Parses a whole decimal number with an optional sign and surrounding
// blanks; false for anything else (empty text included).
bool parseWholeNumber(const QString& text, int* value);
