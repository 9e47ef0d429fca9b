// The print options dialog built from "DRUCKMEN".
#include "printing/ui/print_options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "printing/printer.h"
#include "printing/ui/font_choice.h"
#include "settings/settings_file.h"

namespace {

// Shows the print options and carries confirmed entries into the settings and the settings file.
// printOptions first brings the job's font and the settings' font into agreement, then runs the
// dialog on a copy of the settings. The dialog checks all margins before it stores one, and its
// result code tells printing from mere saving. The font takes a separate path: it reaches the job
// and the copy as soon as it is chosen, and is copied back whatever the result.
constexpr int kPrintButton = 108;
constexpr int kFontButton = 109;
constexpr int kDepartmentCheck = 104;
constexpr int kFirstAreaRadio = 105;
constexpr int kCaptionAttention = 40;

// The margin edits in the order they are read, each with its message.
struct MarginField {
  // Control id of the edit, string id of its error message, and the settings member it fills.
  int id;
  int message;
  std::int16_t Settings::*value;
};
// One table drives the rows of the dialog, the reading and the storing, so a margin's edit,
// message and member cannot drift apart. The order also decides which of several invalid margins
// is reported first.
constexpr std::array<MarginField, 4> kMargins = {{
    {101, 102, &Settings::marginLeft},
    {110, 106, &Settings::marginRight},
    {102, 103, &Settings::marginTop},
    {103, 104, &Settings::marginBottom},
}};

class PrintOptionsDialog : public ResourceDialog {
 public:
  // Must differ from QDialog's Rejected (0) and Accepted (1), since exec() returns it and
  // printOptions tells the three apart.
  enum { kPrintChosen = 2 };

  PrintOptionsDialog(QWidget* owner, Printer& printer, int printerDpi, Settings& settings)
      : ResourceDialog("DRUCKMEN", owner),
        printer_(printer),
        printerDpi_(printerDpi),
        settings_(settings) {
    auto* margins = static_cast<QGroupBox*>(makeUnnamed(0));
    auto* grid = new QGridLayout(margins);
    int row = 0;
    for (const MarginField& field : kMargins) {
      auto* edit = static_cast<QLineEdit*>(make(field.id));
      edit->setText(QString::number(settings.*field.value));
      // Wide enough for five characters such as "-8888" plus some room for the frame; longer
      // entries scroll.
      edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("-8888") + 12);
      edit->setAlignment(Qt::AlignRight);
      grid->addWidget(makeLabelFor(field.id), row, 0);
      grid->addWidget(edit, row, 1);
      grid->addWidget(makeUnnamed(1), row, 2);
      ++row;
    }
    // The empty fourth column takes the spare width, which keeps label, edit and unit text
    // together.
    grid->setColumnStretch(3, 1);

    auto* department = static_cast<QCheckBox*>(make(kDepartmentCheck));
    department->setChecked(settings.printDepartment);

    auto* areas = static_cast<QGroupBox*>(makeUnnamed(2));
    auto* areaLayout = new QVBoxLayout(areas);
    // The radio ids are consecutive, so printAreas 0, 1 and 2 stand for 105, 106 and 107. A value
    // outside 0 to 2 checks none of them here.
    for (int i = 0; i < 3; ++i) {
      auto* radio = static_cast<QRadioButton*>(make(kFirstAreaRadio + i));
      radio->setChecked(settings.printAreas == i);
      areaLayout->addWidget(radio);
    }

    auto* fields = new QVBoxLayout;
    fields->addWidget(margins);
    fields->addWidget(department);
    fields->addWidget(areas);
    fields->addStretch();

    auto* buttons = new QVBoxLayout;
    auto* print = static_cast<QPushButton*>(make(kPrintButton));
    // Closes only when the entries were valid; otherwise takeEntries has shown the message and the
    // dialog stays open.
    connect(print, &QPushButton::clicked, this, [this] {
      if (takeEntries()) done(kPrintChosen);
    });
    // Works on the job and the dialog's settings at once, without waiting for confirmation.
    connect(static_cast<QPushButton*>(make(kFontButton)), &QPushButton::clicked, this,
            [this] { chooseFont(this, printer_, printerDpi_, settings_); });
    buttons->addWidget(print);
    buttons->addWidget(make(1));
    buttons->addWidget(control<QPushButton>(kFontButton));
    buttons->addWidget(make(2));
    buttons->addWidget(make(500));
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    control<QLineEdit>(kMargins[0].id)->setFocus();
  }

 protected:
  void acceptClicked() override {
    if (takeEntries()) accept();
  }

 private:
  // Reads the entries into the settings; on an invalid margin shows its
  // message, puts the focus there and leaves the settings as they were.
  bool takeEntries() {
    // Collected here first, so that an error in the last margin does not leave the earlier ones
    // already stored.
    std::array<std::int16_t, 4> values{};
    for (std::size_t i = 0; i < kMargins.size(); ++i) {
      QLineEdit* edit = control<QLineEdit>(kMargins[i].id);
      if (!readMargin(fromQt(edit->text()), &values[i])) {
        showTextMessage(kMargins[i].message, kCaptionAttention);
        edit->setFocus();
        edit->selectAll();
        return false;
      }
    }
    for (std::size_t i = 0; i < kMargins.size(); ++i) settings_.*kMargins[i].value = values[i];
    settings_.printDepartment = control<QCheckBox>(kDepartmentCheck)->isChecked();
    // With no button checked printAreas keeps its value.
    for (int i = 0; i < 3; ++i)
      if (control<QRadioButton>(kFirstAreaRadio + i)->isChecked()) settings_.printAreas = i;
    return true;
  }

  Printer& printer_;
  int printerDpi_;
  Settings& settings_;
};

}  // namespace

// Checks the characters by hand before converting, because strtol alone would accept trailing text
// and other white space. For " -12 " the trimmed number is "-12", the digits start at index 1, and
// the result is -12. `*value` is written only on success.
bool readMargin(const std::string& text, std::int16_t* value) {
  std::size_t begin = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(' ');
  // Empty text or nothing but blanks.
  if (begin == std::string::npos) return false;
  std::string number = text.substr(begin, end - begin + 1);
  std::size_t digits = (number[0] == '-' || number[0] == '+') ? 1 : 0;
  // A sign without digits.
  if (digits == number.size()) return false;
  for (std::size_t i = digits; i < number.size(); ++i)
    if (number[i] < '0' || number[i] > '9') return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long read = std::strtol(number.c_str(), nullptr, 10);
  // "32767" passes and "40000" fails; a number too large even for long is caught by errno.
  if (errno != 0 || read < INT16_MIN || read > INT16_MAX) return false;
  *value = static_cast<std::int16_t>(read);
  return true;
}

bool printOptions(QWidget* owner, Printer& printer, int printerDpi, Settings& settings,
                  const std::string& iniPath) {
  if (settings.printerFont.height != 0)
    printer.selectFont(settings.printerFont);
  else
    settings.printerFont = printer.fontRecord();

  // The dialog changes the settings only when confirmed; the font chosen
  // with "&Schrift" stays for the run even when it is left with "Abbruch".
  Settings edited = settings;
  PrintOptionsDialog dialog(owner, printer, printerDpi, edited);
  int result = dialog.exec();
  // Copied before the result is examined: the font button has already selected this font in the
  // job, and the settings must match it after "Abbruch" too.
  settings.printerFont = edited.printerFont;
  if (result == QDialog::Rejected) return false;
  settings = edited;
  writePrintSettings(iniPath, settings);
  // After "O&k" the options are written as well, but the result is false and no job follows.
  return result == PrintOptionsDialog::kPrintChosen;
}
