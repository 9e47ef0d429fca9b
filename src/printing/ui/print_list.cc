// The print command of a list window over the Qt print device.
#include "printing/ui/print_list.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>

#include "app/program_objects.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "masterdata/master_data.h"
#include "printing/printer.h"
#include "printing/ui/default_printer.h"
#include "printing/ui/print_options_dialog.h"
#include "printing/ui/qt_print_device.h"
#include "common/string_table.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "views/list_printout.h"

namespace {

constexpr int kPrintedToFileText = 8510;
constexpr int kPrintedToFileCaption = 8511;

// Builds the job's margins and options from the program settings and prints. The options are a
// local copy that printList can change through the pointer; of these changes only the font is
// taken back, and only while the settings hold no font (height 0).
bool runJob(Printer& job, const AppointmentList& list, const std::string& windowTitle) {
  Settings* settings = programSettings();
  Calendar* calendar = programCalendar();
  if (!settings || !calendar) return false;
  PrintMargins margins;
  margins.left = settings->marginLeft;
  margins.right = settings->marginRight;
  margins.top = settings->marginTop;
  margins.bottom = settings->marginBottom;
  ListPrintOptions options;
  options.printDepartment = settings->printDepartment;
  options.printAreas = settings->printAreas;
  options.font = settings->printerFont;
  bool printed = printList(job, margins, *calendar, masterData().departments,
                           masterData().areas, list, windowTitle, &options);
  // The first print keeps the printer's font record as the print font.
  if (settings->printerFont.height == 0) settings->printerFont = options.font;
  return printed;
}

// The window printed from takes the keyboard again once the job's dialogs
// and messages are gone.
class FocusReturn {
 public:
  explicit FocusReturn(QWidget* owner) : owner_(owner) {}
  // The subwindow is activated first, then the top-level window, and the focus is set last, so
  // that activating a window does not move it away again.
  ~FocusReturn() {
    if (!owner_) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(owner_->parentWidget()))
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    owner_->window()->activateWindow();
    owner_->setFocus(Qt::OtherFocusReason);
  }

 private:
  // Becomes null when the widget is destroyed, so the destructor does nothing if the window was
  // closed during the job.
  QPointer<QWidget> owner_;
};

}  // namespace

bool printAppointmentListOn(QWidget* owner, QPrinter& printer, const AppointmentList& list,
                            const std::string& windowTitle) {
  // The job refers to the device, so the device is declared first and destroyed last.
  QtPrintDevice device(printer, owner);
  Printer job(device);
  return runJob(job, list, windowTitle);
}

bool printAppointmentList(QWidget* owner, const AppointmentList& list,
                          const std::string& windowTitle) {
  // Tested here as well as in runJob, because the options dialog already needs the settings.
  Settings* settings = programSettings();
  if (!settings) return false;
  // Declared before the device and the job, so it is destroyed after them, and it gives the focus
  // back on every later return, also when the options are cancelled or the job fails.
  FocusReturn focusBack(owner);
  std::string pdfPath;
  std::shared_ptr<QPrinter> printer = openDefaultPrinter(&pdfPath);
  QtPrintDevice device(*printer, owner);
  Printer job(device);
  // The options come before runJob because they can change the settings, and runJob reads margins,
  // font and columns from there.
  if (!printOptions(owner, job, device.dpi(), *settings, settingsFilePath(programDirectory())))
    return false;
  // A failed job returns here, so the message naming the PDF file appears only after a successful
  // one.
  if (!runJob(job, list, windowTitle)) return false;
  if (!pdfPath.empty())
    prompts().messageBox(stringText(kPrintedToFileText) + "\n" + pdfPath,
                         stringText(kPrintedToFileCaption), MessageIcon::information,
                         MessageButtons::ok);
  return true;
}
