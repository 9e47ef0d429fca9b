// The desktop program's iCalendar commands, drop and start argument.
#include "ical/ui/ical_commands.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "clipboard/paste_questions.h"
#include "clipboard/ui/clip_duration_dialog.h"
#include "common/atomic_write.h"
#include "common/codepage.h"
#include "common/file_system.h"
#include "common/io_error.h"
#include "common/prompts.h"
#include "ical/ical_exchange.h"
#include "masterdata/master_data.h"
#include "masterdata/ui/master_selection.h"
#include "resources/command_ids.h"
#include "store/appointment_store.h"
#include "views/list_rows.h"
#include "views/ui/list_window.h"

namespace {

// Moves appointments between the program's store and iCalendar text, driven by two menu commands,
// a file drop, a start argument or callers that hand over text. Imports from a file or a string
// are wrapped as a source and meet in importIcalSource, which runs the import, asks through
// dialogs and shows one summary. Exports first settle which appointments are meant, then where to
// write, and touch the disk only once the whole text exists. The store, master data and calendar
// are the program's shared objects, fetched anew on each call, and without a store nothing is
// done.
constexpr const char* kImportCaption = "iCalendar importieren";
constexpr const char* kExportCaption = "iCalendar exportieren";
// Problems shown in the summary box; the rest is counted.
constexpr std::size_t kShownProblems = 12;

// The prompt box takes ANSI text, so message and caption are both converted here; callers pass
// UTF-8.
void tell(const std::string& utf8Text, const char* caption, MessageIcon icon) {
  prompts().messageBox(utf8ToAnsi(utf8Text), utf8ToAnsi(caption), icon, MessageButtons::ok);
}

// What an event lacks is asked as a paste asks it.
class DialogQuestions : public PasteQuestions {
 public:
  // The owner is only borrowed as parent for the dialogs and must outlive this object, which lives
  // for one import.
  explicit DialogQuestions(QWidget* owner) : owner_(owner) {}
  MasterId selectArea(const std::string& heading) override {
    // The id starts as kNoId, and a dialog left without a choice gives kNoId whatever it wrote to
    // the variable.
    std::int16_t id = kNoId;
    return ::selectArea(owner_, &id, heading) ? id : kNoId;
  }
  MasterId selectDepartment(const std::string& heading) override {
    std::int16_t id = kNoId;
    return ::selectDepartment(owner_, &id, heading) ? id : kNoId;
  }
  // No date is ever picked during an import: the answer is false and the output parameter stays
  // untouched.
  bool pickDate(const std::string&, DayNumber*) override { return false; }
  MessageResult askUseForFurther(int stringNumber) override {
    return askUseForFurtherWithPrompts(stringNumber);
  }
  DurationChoice askDuration(const std::string& text) override {
    return askClipDuration(owner_, text);
  }

 private:
  QWidget* owner_;
};

// Judges by the name's ending alone, in any case, so "TERMINE.ICS" passes; the content is not
// looked at.
bool isIcsFile(const QString& path) {
  return path.endsWith(".ics", Qt::CaseInsensitive) || path.endsWith(".ical", Qt::CaseInsensitive);
}

QString defaultOpenFile(QWidget* owner) {
  return QFileDialog::getOpenFileName(owner, QString::fromUtf8(kImportCaption), QString(),
                                      "iCalendar (*.ics *.ical);;Alle Dateien (*)");
}

QString defaultSaveFile(QWidget* owner) {
  return QFileDialog::getSaveFileName(owner, QString::fromUtf8(kExportCaption), "termine.ics",
                                      "iCalendar (*.ics);;Alle Dateien (*)");
}

// Which appointments to export: the active list window's or all. False
// when the user cancelled.
bool chooseExport(MainFrame* frame, std::vector<Appointment>* appointments) {
  AppointmentStore* store = programStore();
  if (!store) return false;
  ListWindow* list = nullptr;
  if (auto* area = frame->findChild<QMdiArea*>("mdiClient")) {
    // The cast gives null when the active window is of another kind. With no list window in front
    // there is no question, and all appointments are taken.
    if (QMdiSubWindow* window = area->activeSubWindow())
      list = qobject_cast<ListWindow*>(window->widget());
  }
  if (list) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kExportCaption),
                    QString::fromUtf8("Welche Termine sollen exportiert werden?"),
                    QMessageBox::NoButton, frame);
    box.setObjectName("icalExportChoice");
    // Both export buttons have the accept role, so the role cannot tell them apart; the code below
    // compares the clicked button itself.
    QPushButton* ofList = box.addButton(QString::fromUtf8("Termine des &Listenfensters"),
                                        QMessageBox::AcceptRole);
    ofList->setObjectName("icalExportList");
    QPushButton* all = box.addButton(QString::fromUtf8("&Alle Termine"), QMessageBox::AcceptRole);
    all->setObjectName("icalExportAll");
    QPushButton* cancel = box.addButton(QString::fromUtf8("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName("icalExportCancel");
    box.setDefaultButton(ofList);
    box.exec();
    if (box.clickedButton() == ofList) {
      // The window keeps record numbers only; the appointments are read
      // from the store as they are now.
      const ListRows& rows = list->rows();
      appointments->clear();
      appointments->reserve(static_cast<std::size_t>(rows.count()));
      for (int i = 0; i < rows.count(); ++i) {
        Appointment a;
        // The record number is the key for the read and has to be set before it.
        a.recordNumber = rows.recordAt(i);
        // One failed read gives up the whole export, so a list with gaps never reaches the file.
        if (!store->readAppointment(&a)) return false;
        appointments->push_back(a);
      }
      return true;
    }
    // Everything but the two export buttons, such as Abbrechen or closing the box, ends here as a
    // cancel.
    if (box.clickedButton() != all) return false;
  }
  AppointmentList every;
  // From day 0 to the largest 32-bit signed number, so that the range leaves out no later date.
  if (!store->listByDate(every, 0, 2147483647)) return false;
  *appointments = every.entries();
  return true;
}

void exportIcal(MainFrame* frame) {
  AppointmentStore* store = programStore();
  if (!store) return;
  std::vector<Appointment> appointments;
  // The choice comes before the file dialog; a cancel in either one ends the command before
  // anything is written.
  if (!chooseExport(frame, &appointments)) return;
  const QString path = icalFileChooser().saveFile(frame);
  if (path.isEmpty()) return;
  std::string text, problem;
  {
    WaitCursor wait;
    // The text is built completely in memory first, so a failed export leaves an existing file at
    // the chosen path as it was.
    if (!exportCalendar(*store, masterData(), programCalendar(), appointments, &text, &problem)) {
      tell(problem, kExportCaption, MessageIcon::stop);
      return;
    }
  }
  // The retry question has been asked for a failed step already.
  if (writeFileAtomically(path.toStdString(), text) != kIoOk) return;
  tell(std::to_string(appointments.size()) + " Termine exportiert nach " + path.toStdString() +
           ".",
       kExportCaption, MessageIcon::information);
}

// Takes .ics files dropped anywhere on the frame.
class IcsDropFilter : public QObject {
 public:
  // The frame is also the QObject parent, which deletes the filter together with it.
  explicit IcsDropFilter(QWidget* frame) : QObject(frame), frame_(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != frame_) return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so this one cast is valid for both event
      // types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!icsFiles(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList files = icsFiles(drop->mimeData());
      if (!files.isEmpty()) {
        drop->acceptProposedAction();
        // Imported after the drop has ended, so that the dragging program
        // is not held while the dialogs run.
        QTimer::singleShot(0, frame_, [owner = frame_, files] {
          // The list is captured by value because the event's mime data cannot be relied on once
          // the drop is over. Files are imported in turn, each with its own summary. With the
          // frame as context, the timer does not fire if the frame is gone by then.
          for (const QString& file : files) importIcalFile(owner, file);
        });
        return true;
      }
    }
    // Drags and drops without a matching local file pass on to the frame's normal handling.
    return false;
  }

 private:
  static QStringList icsFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
      // A mixed drop is filtered, not refused: of "a.ics" and "b.txt" only the first is kept, and
      // web addresses are skipped.
      if (url.isLocalFile() && isIcsFile(url.toLocalFile())) files << url.toLocalFile();
    }
    return files;
  }

  QWidget* frame_;
};

}  // namespace

// One chooser for the whole program, handed out by reference: a function replaced in it serves
// every later command.
IcalFileChooser& icalFileChooser() {
  static IcalFileChooser chooser{defaultOpenFile, defaultSaveFile};
  return chooser;
}

QString icalMimeType() { return QStringLiteral("text/calendar"); }

namespace {

// Common end of both imports. Returns stored plus updated appointments, or 0 without any message
// when the store or calendar is missing.
int importIcalSource(QWidget* owner, IcalSource& source) {
  AppointmentStore* store = programStore();
  Calendar* calendar = programCalendar();
  if (!store || !calendar) return 0;
  IcalImportOptions options;
  // The reading window starts today and ends at the default expansion end counted from today.
  options.read.from = Calendar::todayDayNumber();
  options.read.until = defaultExpansionEnd(Calendar::todayDayNumber());
  DialogQuestions questions(owner);
  const IcalImportSummary summary =
      importCalendarStream(*store, masterData(), *calendar, source, options, &questions);
  std::string message = importSummaryLine(summary) + ".";
  if (summary.cancelled) message += "\nDer Import wurde abgebrochen.";
  std::size_t shown = 0;
  for (const EventProblem& p : summary.problems) {
    // The count is compared before it is raised, so twelve problems are listed. With 15 problems
    // the thirteenth pass writes "... und 3 weitere Meldungen." and stops.
    if (shown++ == kShownProblems) {
      message += "\n... und " + std::to_string(summary.problems.size() - kShownProblems) +
                 " weitere Meldungen.";
      break;
    }
    // Only a problem with a positive line number gets the prefix, such as "Zeile 42: ".
    message += "\n" + (p.line > 0 ? "Zeile " + std::to_string(p.line) + ": " : std::string()) +
               p.text;
  }
  // Only refused, unreadable or unusable input changes the icon; a cancelled import with none of
  // these still shows the information icon.
  const bool clean = summary.refused == 0 && !summary.unreadable && !summary.unusable;
  tell(message, kImportCaption, clean ? MessageIcon::information : MessageIcon::exclamation);
  return summary.stored + summary.updated;
}

}  // namespace

int importIcalText(QWidget* owner, const std::string& text) {
  TextSource source(text);
  return importIcalSource(owner, source);
}

int importIcalFile(QWidget* owner, const QString& path) {
  // Read one event at a time: a file of any size holds little memory.
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) {
    tell(ansiToUtf8(ioErrorText(ioCodeFromErrno(errno))) + ": " + path.toStdString(),
         kImportCaption, MessageIcon::stop);
    return 0;
  }
  FileSource source(file);
  const int done = importIcalSource(owner, source);
  // Closed only after the import has returned, since the source reads from this handle while the
  // dialogs run.
  std::fclose(file);
  return done;
}

std::string icalBlockOf(const std::vector<Appointment>& appointments) {
  AppointmentStore* store = programStore();
  if (!store || appointments.empty()) return std::string();
  std::string text, problem;
  // The problem text is dropped here without a message; the caller sees only the empty string.
  if (!exportCalendar(*store, masterData(), programCalendar(), appointments, &text, &problem))
    return std::string();
  return text;
}

void installIcalCommands(MainFrame& frame, const QStringList& arguments) {
  MainFrame* owner = &frame;
  frame.setCommandHandler(kCmdImportIcal, [owner] {
    const QString path = icalFileChooser().openFile(owner);
    if (!path.isEmpty()) importIcalFile(owner, path);
  });
  frame.setCommandHandler(kCmdExportIcal, [owner] { exportIcal(owner); });
  frame.setAcceptDrops(true);
  frame.installEventFilter(new IcsDropFilter(&frame));
  // Only the first argument is looked at. The zero timer puts the import off until the event loop
  // runs, so its dialogs do not open in the middle of the setup.
  if (!arguments.isEmpty() && isIcsFile(arguments.first())) {
    const QString path = arguments.first();
    QTimer::singleShot(0, owner, [owner, path] { importIcalFile(owner, path); });
  }
}
