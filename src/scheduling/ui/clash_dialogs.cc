// The clash dialogs TERMANPASSEN, TERMSEL and ZEITSEL.
#include "scheduling/ui/clash_dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/date_text.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "common/ui/qt_text.h"
#include "common/ui/symbol_glyph.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"
#include "scheduling/free_slots.h"

namespace {

// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), since all three come back
// through exec().
constexpr int kShortenResult = 3;

// An open modal dialog goes before the active window, so that the question appears above it and
// not behind. The result can be null, and the question then has no owner.
QWidget* currentOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// The fallback is static because a reference is returned: it has to outlive the call when the
// program has no calendar.
const Calendar& slotCalendar() {
  static const Calendar fallback;
  const Calendar* calendar = programCalendar();
  return calendar ? *calendar : fallback;
}

// A list whose double click means the same as "O&k".
QListWidget* choiceList(ResourceDialog& dialog) {
  auto* list = static_cast<QListWidget*>(dialog.make(102));
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.accept(); });
  return list;
}

// The row picked, or -1 when the dialog was cancelled. An accepted list without a current row
// gives -1 too, as currentRow() does.
int chosenRow(ResourceDialog& dialog, QListWidget* list) {
  if (dialog.exec() != QDialog::Accepted) return -1;
  return list->currentRow();
}

}  // namespace

namespace {

// Date and times of the clash line, up to the area symbol.
std::string clashLineHead(const AppointmentRecord& r) {
  std::string line = dateText(r.date);
  line += ", ";
  line += formatTimeOfDay(r.startTime);
  line += " - ";
  // The sum is computed as int and narrowed back. A start of 600 with 45 minutes gives 645; an end
  // past midnight is not wrapped here, so 1430 with 30 minutes is handed on as 1460.
  line += formatTimeOfDay(static_cast<std::int16_t>(r.startTime + r.duration));
  line += ": ";
  return line;
}

// The line as shown: the symbol as its glyph (a control code has no
// Windows-1252 letter and showed as an empty box).
QString clashLineShown(const Appointment& appointment) {
  const AppointmentRecord& r = appointment.record;
  return toQt(clashLineHead(r)) + symbolGlyph(symbolOf(r.area)) + " " + toQt(r.textString());
}

}  // namespace

// Carries the symbol as its raw byte, where the dialog shows a glyph. Both lines take date and
// times from clashLineHead, so a change there reaches both.
std::string clashLine(const Appointment& appointment) {
  const AppointmentRecord& r = appointment.record;
  return clashLineHead(r) + static_cast<char>(symbolOf(r.area)) + " " + r.textString();
}

// A longestDuration above 0 decides three things together: the message with the maximum, the extra
// button, and whether shorten can be the answer. Cancelling or closing the window counts as giving
// up.
ClashChoice DialogStoreQuestions::askClash(const Appointment& appointment,
                                           std::int16_t longestDuration) {
  ResourceDialog dialog("TERMANPASSEN", currentOwner());
  auto* message = static_cast<QLabel*>(dialog.make(101));
  auto* line = static_cast<QLabel*>(dialog.make(103));
  line->setText(clashLineShown(appointment));
  // The line contains the appointment's own text. Left to detect the format itself, QLabel could
  // take a text that looks like markup for rich text and not show it literally.
  line->setTextFormat(Qt::PlainText);
  if (longestDuration > 0) {
    char text[80];
    // The umlauts are single Windows-1252 bytes because toQt converts this text, unlike the UTF-8
    // literal below. A hex escape swallows every hex digit after it; here the letters n and g end
    // it, so take care when rewording.
    std::snprintf(text, sizeof text, "Gew\xFCnschte Dauer nicht m\xF6glich (max. %d min.)!",
                  longestDuration);
    message->setText(toQt(text));
  } else {
    message->setText(QString::fromUtf8("Gewünschter Termin ist belegt!"));
  }
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(message);
  layout->addWidget(line);
  layout->addSpacing(8);
  // Shortening is offered only when some shorter duration fits.
  layout->addLayout(longestDuration > 0 ? dialog.makeButtonRow({1, 3, 2})
                                        : dialog.makeButtonRow({1, 2}));
  if (auto* shorten = dialog.control<QPushButton>(3))
    QObject::connect(shorten, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(kShortenResult); });

  const int result = dialog.exec();
  if (result == QDialog::Accepted) return ClashChoice::searchFreeSlot;
  if (result == kShortenResult && longestDuration > 0) return ClashChoice::shorten;
  return ClashChoice::giveUp;
}

// The lines are added in the order of found and not sorted, so the row is directly the index into
// it. -1 means no choice, which is also the result for an empty found.
int DialogStoreQuestions::chooseFreeSlot(const Appointment&, const std::vector<FreeSlot>& found) {
  ResourceDialog dialog("TERMSEL", currentOwner());
  QListWidget* list = choiceList(dialog);
  for (const FreeSlot& slot : found) list->addItem(toQt(freeSlotLine(slotCalendar(), slot)));
  list->setCurrentRow(0);
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QString(36, 'n')));
  list->setMinimumHeight(8 * list->fontMetrics().lineSpacing());

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(dialog.makeLabelFor(102));
  layout->addWidget(list);
  layout->addLayout(dialog.makeButtonRow({1, 2}));
  const int row = chosenRow(dialog, list);
  return row < static_cast<int>(found.size()) ? row : -1;
}

int DialogStoreQuestions::chooseStartTime(const FreeSlot& slot) {
  ResourceDialog dialog("ZEITSEL", currentOwner());
  auto* day = static_cast<QLabel*>(dialog.make(101));
  day->setText(toQt(dateText(slot.day)));
  QListWidget* list = choiceList(dialog);
  // Several columns: a slot of a whole day has over a hundred start times.
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setUniformItemSizes(true);
  // slack is how many minutes the start can move, and both ends count: a slack of 0 gives one
  // line, 60 gives thirteen. Row i stands for earliestStart + 5 * i, so with an earliest start of
  // 480 row 3 is 495. Whoever turns the returned row into a time must use the same step.
  const int lines = slot.slack / 5 + 1;
  for (int i = 0; i < lines; ++i)
    list->addItem(toQt(formatTimeOfDay(static_cast<std::int16_t>(slot.earliestStart + 5 * i))));
  list->setCurrentRow(0);
  // Twelve times to a column (an hour), as many columns side by side as
  // fit a modest dialog; the rest scrolls.
  const int rowsShown = 12;
  // Rounded up, so that a begun column counts: 13 lines need 2 columns. 288 lines would need 24
  // and are held to 10.
  const int columns = std::min(10, (lines + rowsShown - 1) / rowsShown);
  const int columnWidth = list->fontMetrics().horizontalAdvance("88:88") + 16;
  const int rowHeight = list->fontMetrics().lineSpacing() + 4;
  // The fixed grid makes each cell exactly as large as the width and height computed below assume;
  // without it twelve rows might not fill a column.
  list->setGridSize(QSize(columnWidth, rowHeight));
  // The wrapping layout keeps room for a horizontal scroll bar.
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Room for at least four columns is kept even when the slot has only a few start times.
  list->setMinimumWidth(std::max(4, columns) * columnWidth + 2 * list->frameWidth() + 2);
  list->setFixedHeight(rowsShown * rowHeight + 2 * list->frameWidth() + scrollBar + 4);

  auto* heading = new QHBoxLayout;
  heading->addWidget(dialog.makeLabelFor(102));
  heading->addWidget(day);
  heading->addStretch();
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(heading);
  layout->addWidget(list);
  layout->addLayout(dialog.makeButtonRow({1, 2}));
  const int row = chosenRow(dialog, list);
  return row < lines ? row : -1;
}

// Created at the first call and kept until the program ends, so a store may hold on to the
// reference.
StoreQuestions& dialogStoreQuestions() {
  static DialogStoreQuestions questions;
  return questions;
}
