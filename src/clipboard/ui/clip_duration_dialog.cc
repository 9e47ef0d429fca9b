// The duration question of the paste as a dialog built from "CLIPDAUER".
#include "clipboard/ui/clip_duration_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

namespace {

// Asks how to round a duration and returns the answer as a DurationChoice. The constructor creates
// the controls by their resource numbers, and choice() looks them up by the same numbers, so the
// two must agree. The answer is read after exec() returns, while the dialog still exists.
constexpr std::size_t kShownTextLength = 100;

class ClipDurationDialog : public ResourceDialog {
 public:
  ClipDurationDialog(QWidget* owner, const std::string& text)
      : ResourceDialog("CLIPDAUER", owner) {
    auto* textLabel = static_cast<QLabel*>(make(101));
    textLabel->setText(toQt(text.substr(0, kShownTextLength)));
    textLabel->setWordWrap(true);
    // Appointment texts are data: never let one be taken for markup.
    textLabel->setTextFormat(Qt::PlainText);
    auto* up = static_cast<QRadioButton*>(make(102));
    // Preselected, so accepting at once rounds up; choice() relies on this by testing 103 alone.
    up->setChecked(true);

    auto* fields = new QVBoxLayout;
    fields->addWidget(textLabel);
    fields->addWidget(makeUnnamed(0));
    fields->addWidget(up);
    fields->addWidget(make(103));
    fields->addWidget(make(104));
    fields->addStretch();
    auto* buttons = makeButtonColumn({1, 2});
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 36);
  }

  DurationChoice choice() const {
    DurationChoice result;
    result.action = control<QRadioButton>(103)->isChecked() ? DurationChoice::roundDown
                                                            : DurationChoice::roundUp;
    // The box is inverted: checked means each appointment is confirmed singly, so forAll is false.
    result.forAll = !control<QCheckBox>(104)->isChecked();
    return result;
  }
};

}  // namespace

DurationChoice askClipDuration(QWidget* owner, const std::string& text) {
  ClipDurationDialog dialog(owner, text);
  if (dialog.exec() != QDialog::Accepted) {
    // Closing the dialog without accepting leaves forAll false, so this answer covers the current
    // appointment only.
    DurationChoice keep;
    keep.action = DurationChoice::keep;
    return keep;
  }
  return dialog.choice();
}
