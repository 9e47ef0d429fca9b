/*
 * Turns an appointment's recurrence rule into text and shows it in a modal dialog. showPreview
 * turns away appointments without a rule, works out the text and passes it to showPreviewText,
 * which keeps the dialog on the stack until it is closed.
 */
#include "views/ui/preview_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/program_objects.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "views/preview_text.h"

namespace {

constexpr int kPreviewTextId = 101;

class PreviewDialog : public ResourceDialog {
 public:
  PreviewDialog(QWidget* owner, const std::string& text) : ResourceDialog("VORSCHAUDLG", owner) {
    auto* label = static_cast<QLabel*>(make(kPreviewTextId));
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // The lines end in a bare carriage return; a label breaks at line feeds.
    QString shown = toQt(text.substr(0, kMaxPreviewTextLength));
    shown.replace(QChar('\r'), QChar('\n'));
    // A text that ends in a line end would otherwise give the label an empty last line.
    if (shown.endsWith('\n')) shown.chop(1);
    label->setText(shown);
    // The sample line reserves room for a long entry, plus 8 pixels, so short texts do not shrink
    // the dialog.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(
                               "Mm., 88.88. 8888 (Mmmmmmmmmmmmmmmmmmmm)") +
                           8);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(make(1));
    buttons->addStretch();
    layout->addLayout(buttons);
  }
};

}  // namespace

void showPreviewText(QWidget* owner, const std::string& text) {
  PreviewDialog dialog(owner, text);
  dialog.exec();
}

void showPreview(QWidget* owner, const Appointment& appointment) {
  const RecurrenceRule& rule = appointment.record.recurrence;
  // Kind 0 means no rule; the message replaces the dialog, and previewText is not called.
  if (rule.kind == 0) return showTextMessage(kNoRecurrenceText, 0);
  showPreviewText(owner, previewText(appointment.record.date, rule, programCalendar()));
}
