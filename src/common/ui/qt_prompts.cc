/*
 * Turns a request for a message into a QMessageBox and its answer back into a MessageResult. One
 * table of ButtonSpec rows per button set ties Qt's button, its label and the result together; it
 * is read to create the buttons, to label them and to find the one pressed. The call blocks in
 * exec() until the box closes. The box and the wait cursor share Qt's stack of override cursors,
 * so every push needs its own pop.
 */
#include "common/ui/qt_prompts.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <iterator>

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
  // Reached for `none` and for a value outside the enumeration.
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
  // An open modal dialog is preferred to the active window, so that the box belongs to the dialog
  // the user is working in. With neither, the box has no owner.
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
  // The trimmed caption is tested, so a trailing blank does not count as a second word, and the
  // default caption is never shown as a heading.
  if (heading.contains(' ')) {
    box.setText(heading);
    box.setInformativeText(toQt(text));
  } else {
    box.setText(toQt(text));
  }

  // Fixed tables rather than a vector assigned from braces, which GCC 12
  // at -O2 takes for a copy to a null pointer (-Wnonnull).
  static const ButtonSpec kOk[] = {{QMessageBox::Ok, "O&k", MessageResult::ok}};
  static const ButtonSpec kOkCancel[] = {{QMessageBox::Ok, "O&k", MessageResult::ok},
                                         {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
  static const ButtonSpec kYesNo[] = {{QMessageBox::Yes, "&Ja", MessageResult::yes},
                                      {QMessageBox::No, "&Nein", MessageResult::no}};
  static const ButtonSpec kYesNoCancel[] = {
      {QMessageBox::Yes, "&Ja", MessageResult::yes},
      {QMessageBox::No, "&Nein", MessageResult::no},
      {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
  static const ButtonSpec kRetryCancel[] = {
      {QMessageBox::Retry, "&Wiederholen", MessageResult::retry},
      {QMessageBox::Cancel, "Abbrechen", MessageResult::cancel}};
  struct Specs {
    const ButtonSpec* first;
    std::size_t count;
    const ButtonSpec* begin() const { return first; }
    const ButtonSpec* end() const { return first + count; }
    const ButtonSpec& front() const { return *first; }
    std::size_t size() const { return count; }
  };
  // Takes the array by reference, because std::size needs its length: kYesNo gives a count of 2.
  // The tables are static, so the pointer in Specs stays valid.
  auto table = [](const auto& specs) { return Specs{specs, std::size(specs)}; };
  Specs specs = table(kOkCancel);
  // The answer when the box closes without one of its buttons being clicked. Sets without a Cancel
  // button replace it below, so the caller gets only results that its set offers.
  MessageResult closed = MessageResult::cancel;
  switch (buttons) {
    case MessageButtons::ok:
      specs = table(kOk);
      closed = MessageResult::ok;
      break;
    case MessageButtons::okCancel:
      specs = table(kOkCancel);
      break;
    case MessageButtons::yesNo:
      specs = table(kYesNo);
      closed = MessageResult::no;
      break;
    case MessageButtons::yesNoCancel:
      specs = table(kYesNoCancel);
      break;
    case MessageButtons::retryCancel:
      specs = table(kRetryCancel);
      break;
  }
  QMessageBox::StandardButtons standard;
  for (const ButtonSpec& spec : specs) standard |= spec.button;
  box.setStandardButtons(standard);
  // The buttons exist only after setStandardButtons, so the labels come second; they replace Qt's
  // own texts.
  for (const ButtonSpec& spec : specs) box.button(spec.button)->setText(QString::fromUtf8(spec.text));
  box.setDefaultButton(specs.front().button);
  if (specs.size() == 1) box.setEscapeButton(specs.front().button);

  // Pushed above a wait cursor that may be set; the restore after exec() pops just this one, and
  // the wait cursor shows again.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();

  QAbstractButton* clicked = box.clickedButton();
  for (const ButtonSpec& spec : specs)
    if (clicked && clicked == box.button(spec.button)) return spec.result;
  return closed;
}

// Calls must pair: two calls with true need two with false before the normal pointer returns.
void QtPrompts::setWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void QtPrompts::beep() { QApplication::beep(); }
