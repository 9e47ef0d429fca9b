#include "common/ui/qt_prompts.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

#include "common/ui/qt_text.h"

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::information: return QMessageBox::Information;
    case MessageIcon::exclamation: return QMessageBox::Warning;
    case MessageIcon::question: return QMessageBox::Question;
    case MessageIcon::stop: return QMessageBox::Critical;
    case MessageIcon::none: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonSpec {
  QMessageBox::StandardButton button;
  const char* text;
  MessageResult result;
};

}  // namespace

MessageResult QtPrompts::messageBox(const std::string& text, const std::string& caption,
                                    MessageIcon icon, MessageButtons buttons) {
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  QMessageBox box(owner);
  box.setWindowModality(Qt::ApplicationModal);
  box.setObjectName("messageBox");
  box.setIcon(qtIcon(icon));
  box.setWindowTitle(caption.empty() ? QString(kDefaultCaption) : toQt(caption));
  // A caption of several words carries part of the message (the retry
  // question's "Datei nicht gefunden - Wiederholen?" above the file name);
  // window managers cut long captions short, so it is said inside as well.
  const QString heading = toQt(caption).trimmed();
  if (heading.contains(' ')) {
    box.setText(heading);
    box.setInformativeText(toQt(text));
  } else {
    box.setText(toQt(text));
  }

  std::vector<ButtonSpec> specs;
  MessageResult closed = MessageResult::cancel;
  switch (buttons) {
    case MessageButtons::ok:
      specs = {{QMessageBox::Ok, "O&k", MessageResult::ok}};
      closed = MessageResult::ok;
      break;
    case MessageButtons::okCancel:
      specs = {{QMessageBox::Ok, "O&k", MessageResult::ok},
               {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
      break;
    case MessageButtons::yesNo:
      specs = {{QMessageBox::Yes, "&Ja", MessageResult::yes},
               {QMessageBox::No, "&Nein", MessageResult::no}};
      closed = MessageResult::no;
      break;
    case MessageButtons::yesNoCancel:
      specs = {{QMessageBox::Yes, "&Ja", MessageResult::yes},
               {QMessageBox::No, "&Nein", MessageResult::no},
               {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
      break;
    case MessageButtons::retryCancel:
      specs = {{QMessageBox::Retry, "&Wiederholen", MessageResult::retry},
               {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
      break;
  }
  QMessageBox::StandardButtons standard;
  for (const ButtonSpec& spec : specs) standard |= spec.button;
  box.setStandardButtons(standard);
  for (const ButtonSpec& spec : specs) box.button(spec.button)->setText(QString::fromUtf8(spec.text));
  box.setDefaultButton(specs.front().button);
  if (specs.size() == 1) box.setEscapeButton(specs.front().button);

  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();

  QAbstractButton* clicked = box.clickedButton();
  for (const ButtonSpec& spec : specs)
    if (clicked && clicked == box.button(spec.button)) return spec.result;
  return closed;
}

void QtPrompts::setWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void QtPrompts::beep() { QApplication::beep(); }
