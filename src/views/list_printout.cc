// Page layout of a printed list.
#include "views/list_printout.h"

#include <cstdio>

#include "calendar/date_text.h"
#include "common/time_text.h"
#include "printing/page_writer.h"
#include "views/list_selection.h"

namespace {

// Turns a sorted list into the text of a print job. printList opens the document, settles the font
// and the page geometry, and hands over to layOutList, which sends every piece of text through one
// PageWriter. The printer's selected font and the writer's line start are state that carries over
// from one appointment to the next, so each pass of the loop puts both back.
constexpr int kIndentChars = 10;
constexpr std::size_t kDocumentTitleLength = 250;

// "Mo., " + the date text.
std::string weekdayAndDate(const Calendar& calendar, DayNumber date) {
  return calendar.weekdayNameOf(date).substr(0, 2) + "., " + dateText(date);
}

// hh:mm of any minute count, also beyond midnight, without the 16-bit
// arithmetic that a start time plus a long duration would overflow.
std::string minutesText(long minutes) {
  // A negative count goes to formatTimeOfDay, since / and % would put signs into both parts.
  // Otherwise the hours run on past 24: a start at 1410 plus 120 minutes is 1530, printed as
  // "25:30".
  if (minutes < 0) return formatTimeOfDay(static_cast<std::int16_t>(minutes));
  char text[24];
  std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60, minutes % 60);
  return text;
}

}  // namespace

void layOutList(Printer& printer, const PageGeometry& geometry, const Calendar& calendar,
                const DepartmentList& departments, const AreaList& areas,
                const AppointmentList& list, const ListPrintOptions& options) {
  // A copy that differs only in the italic flag, so switching between the two fonts keeps size and
  // face.
  PrinterFont italic = options.font;
  italic.italic = 255;
  PageWriter writer(printer, geometry);

  if (list.period == kPeriodDay) {
    writer.write(weekdayAndDate(calendar, list.firstDay));
    writer.newLine();
  }
  if (list.listKind != kListAll) {
    writer.write(list.listKind == kListOneDepartment ? nameOf(departments, list.departmentFrom)
                                                     : nameOf(areas, list.areaFrom));
    writer.newLine();
    writer.newLine();
  }

  for (const Appointment& entry : list.entries()) {
    // After a failed write the rest of the list is skipped; printList still ends the document and
    // returns that result.
    if (!writer.ok()) return;
    const AppointmentRecord& r = entry.record;
    std::string when;
    // A day list has its date in the header line, so its entries carry only the time span.
    if (list.period != kPeriodDay) when = weekdayAndDate(calendar, r.date);
    if (r.startTime != -1) {
      if (!when.empty()) when += ", ";
      when += formatTimeOfDay(r.startTime) + " - " +
              minutesText(static_cast<long>(r.startTime) + r.duration);
    }
    // Taken before the space is added. It is false only for an untimed entry in a day list, which
    // then gets neither indent nor italics.
    bool dated = !when.empty();
    if (dated) when += ' ';

    writer.setLineStart(geometry.left);
    if (dated) {
      // The range is checked first, so a date outside the calendar is not looked up as a free day.
      bool free = Calendar::isInRange(r.date) && calendar.isFreeDayNumber(r.date);
      // Further lines of this appointment stand right of its date and time.
      writer.setLineStart(geometry.left + kIndentChars * printer.averageCharWidth());
      if (free) printer.selectFont(italic);
      writer.write(when);
      if (free) printer.selectFont(options.font);
    }
    bool showArea = options.printAreas != 0 && list.listKind != kListOneArea;
    if (options.printDepartment && list.listKind != kListOneDepartment) {
      writer.write(nameOf(departments, r.department));
      // The dash stands only between two names, so a department without an area ends cleanly.
      if (showArea) writer.write(" - ");
    }
    if (showArea) {
      if (options.printAreas == 2)
        writer.write(std::string(1, static_cast<char>(symbolOf(areas, r.area))));
      else
        writer.write(nameOf(areas, r.area));
    }
    writer.newLine();
    writer.write(r.textString());
    writer.newLine();
    // The empty line ends at the left margin, so that the next appointment's
    // start line is not indented like this one's text.
    writer.setLineStart(geometry.left);
    writer.newLine();
  }
}

bool printList(Printer& printer, const PrintMargins& margins, const Calendar& calendar,
               const DepartmentList& departments, const AreaList& areas,
               const AppointmentList& list, const std::string& windowTitle,
               ListPrintOptions* options) {
  std::string title = ("LumoRask - " + windowTitle).substr(0, kDocumentTitleLength);
  if (options->font.height != 0) printer.selectFont(options->font);
  if (!printer.beginDocument(title)) return false;
  // A font of height 0 is read from the printer once the document is open and written back through
  // the pointer, so the caller keeps it and layOutList has a full font record to return to after
  // italics.
  if (options->font.height == 0) options->font = printer.fontRecord();
  printer.selectFont(options->font);
  PageGeometry geometry = pageGeometry(margins, printer.pixelsPerMmX(), printer.pixelsPerMmY(),
                                       printer.pageWidth(), printer.pageHeight());
  layOutList(printer, geometry, calendar, departments, areas, list, *options);
  return printer.endDocument();
}
