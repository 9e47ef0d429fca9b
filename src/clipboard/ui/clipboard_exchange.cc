// Copying to and pasting from the system clipboard through QClipboard.
#include "clipboard/ui/clipboard_exchange.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "app/program_objects.h"
#include "calendar/ui/calendar_windows.h"
#include "clipboard/lumorask_form.h"
#include "clipboard/paste.h"
#include "clipboard/rasktk2_form.h"
#include "clipboard/text_form.h"
#include "clipboard/ui/clip_duration_dialog.h"
#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "ical/ical_calendar.h"
#include "ical/ui/ical_commands.h"
#include "masterdata/master_data.h"
#include "masterdata/ui/master_selection.h"
#include "common/string_table.h"
#include "store/appointment_store.h"
#include "store/store_change_run.h"
#include "views/list_line.h"

namespace {

constexpr int kNoAppointmentsText = 8502;
constexpr int kCaptionAttention = 40;

QByteArray bytesOf(const std::string& block) {
  return QByteArray(block.data(), static_cast<qsizetype>(block.size()));
}

std::string stringOf(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The paste's questions as the program's dialogs, all owned by `owner`.
class DialogQuestions : public PasteQuestions {
 public:
  DialogQuestions(QWidget* owner, Calendar& calendar) : owner_(owner), calendar_(calendar) {}

  MasterId selectArea(const std::string& heading) override {
    std::int16_t id = kNoId;
    return ::selectArea(owner_, &id, heading) ? id : kNoId;
  }
  MasterId selectDepartment(const std::string& heading) override {
    std::int16_t id = kNoId;
    return ::selectDepartment(owner_, &id, heading) ? id : kNoId;
  }
  bool pickDate(const std::string& title, DayNumber* date) override {
    DayNumber chosen = ::pickDate(owner_, calendar_, title);
    if (chosen == 0) return false;
    *date = chosen;
    return true;
  }
  MessageResult askUseForFurther(int stringNumber) override {
    return askUseForFurtherWithPrompts(stringNumber);
  }
  DurationChoice askDuration(const std::string& text) override {
    return askClipDuration(owner_, text);
  }

 private:
  QWidget* owner_;
  Calendar& calendar_;
};

class StoreTarget : public PasteTarget {
 public:
  explicit StoreTarget(AppointmentStore& store) : store_(store) {}
  bool store(Appointment* appointment) override { return store_.storeAppointment(*appointment); }

 private:
  AppointmentStore& store_;
};

enum class Form { none, lumorask, rasktk2, text };

}  // namespace

QString lumoraskMimeType() {
#ifdef Q_OS_WIN
  return QStringLiteral("application/x-qt-windows-mime;value=\"LUMORASK\"");
#else
  return QStringLiteral("LUMORASK");
#endif
}

QString rasktk2MimeType() {
#ifdef Q_OS_WIN
  return QStringLiteral("application/x-qt-windows-mime;value=\"RASKTK2\"");
#else
  return QStringLiteral("RASKTK2");
#endif
}

bool copyAppointmentsToClipboard(const std::vector<Appointment>& appointments,
                                 const std::vector<std::string>& lines) {
  if (appointments.empty()) return false;
  auto* data = new QMimeData;
  std::string text = buildTextBlock(lines);
  // The zero byte ends the block in a raw clipboard buffer; a QString knows
  // its length, and the zero would otherwise reach other programs' pastes.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  data->setText(toQt(text));
  data->setData(lumoraskMimeType(), bytesOf(buildLumoraskBlock(appointments)));
  data->setData(rasktk2MimeType(), bytesOf(buildRasktk2Block(appointments)));
  // For other calendars; a damaged UID file drops this form only.
  const std::string ical = icalBlockOf(appointments);
  if (!ical.empty()) data->setData(icalMimeType(), bytesOf(ical));
  QApplication::clipboard()->setMimeData(data);
  return true;
}

bool copyAppointments(const std::vector<Appointment>& appointments, int listKind) {
  std::vector<std::string> lines;
  lines.reserve(appointments.size());
  for (const Appointment& a : appointments) lines.push_back(appointmentLine(listKind, a.record));
  return copyAppointmentsToClipboard(appointments, lines);
}

int pasteAppointments(QWidget* owner) {
  Calendar* calendar = programCalendar();
  AppointmentStore* store = programStore();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  Form form = Form::none;
  std::string block;
  // The bytes are copied out at once: the dialogs of the paste run the event
  // loop, and another program may replace the clipboard meanwhile.
  if (data && data->hasFormat(lumoraskMimeType())) {
    form = Form::lumorask;
    block = stringOf(data->data(lumoraskMimeType()));
  } else if (data && data->hasFormat(rasktk2MimeType())) {
    form = Form::rasktk2;
    block = stringOf(data->data(rasktk2MimeType()));
  } else if (data && data->hasFormat(icalMimeType())) {
    return importIcalText(owner, stringOf(data->data(icalMimeType())));
  } else if (data && data->hasText()) {
    // Calendar text copied as plain text (an .ics file opened in an editor)
    // is read as the calendar it is.
    const QByteArray utf8 = data->text().toUtf8();
    if (looksLikeIcal(stringOf(utf8))) return importIcalText(owner, stringOf(utf8));
    form = Form::text;
    block = fromQt(data->text());
    block.push_back('\0');
  }
  if (form == Form::none || !calendar || !store) {
    prompts().beep();
    return 0;
  }

  DialogQuestions questions(owner, *calendar);
  StoreTarget target(*store);
  Paste paste(*calendar, masterData(), questions, target);
  PasteOutcome outcome;
  {
    // The open views hear of the whole paste as one run.
    StoreChangeRun run(*store);
    switch (form) {
      case Form::lumorask: outcome = paste.pasteLumorask(block); break;
      case Form::rasktk2: outcome = paste.pasteRasktk2(block); break;
      case Form::text: outcome = paste.pasteText(block); break;
      case Form::none: break;
    }
  }
  // A block too short for one entry, or text without a line, would
  // otherwise end the command without a word.
  if (outcome.stored == 0 && outcome.end == PasteEnd::complete)
    prompts().messageBox(stringText(kNoAppointmentsText), stringText(kCaptionAttention),
                         MessageIcon::exclamation, MessageButtons::ok);
  return outcome.stored;
}
