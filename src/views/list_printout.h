// The printout of a list window: the header lines and, for every
// appointment, a start line (weekday and date, time span, department and
// area) followed by the appointment's text, laid out on the pages of a print
// job. Wrapping and page breaks are the `PageWriter`'s; this file decides
// what goes on which line.
#pragma once

#include <string>

#include "calendar/calendar.h"
#include "masterdata/master_list.h"
#include "printing/page_geometry.h"
#include "printing/printer.h"
#include "store/appointment_list.h"

// What the print options say about the list.
struct ListPrintOptions {
  bool printDepartment = true;  // "&Abteilung drucken"
  int printAreas = 1;           // 0 none, 1 names, 2 symbols
  PrinterFont font;               // height 0: none chosen yet
};

// Lays the list out on an open document, starting at the top-left corner
// of `geometry`. Dates and times of free days are printed in the italic
// form of `options.font`.
void layOutList(Printer& printer, const PageGeometry& geometry, const Calendar& calendar,
                const DepartmentList& departments, const AreaList& areas,
                const AppointmentList& list, const ListPrintOptions& options);

// The whole print job of a list window titled `windowTitle`: document title
// "LumoRask - " + title, the document, the page geometry from `margins`,
// the list, the end. A font of height 0 in `options` is replaced by the
// printer's font record, as the first print stores it in the settings.
// False when the document could not be started or a device call failed
// (the message has been shown).
bool printList(Printer& printer, const PrintMargins& margins, const Calendar& calendar,
               const DepartmentList& departments, const AreaList& areas,
               const AppointmentList& list, const std::string& windowTitle,
               ListPrintOptions* options);
