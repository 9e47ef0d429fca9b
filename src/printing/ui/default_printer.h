// The printer a job goes to: the system's default printer, set up for the
// run as "Druckerinstallation" left it, or, on a system without one, a PDF
// file in the user's documents folder.
#pragma once

#include <memory>
#include <string>

class QPrinter;

class QDateTime;

// The document of a job without a printer: a new file in `directory` for
// every job, "LumoRask-YYYY-MM-DD-HHMMSS.pdf" after the time it was made
// ("-2", "-3" ... added when a file of that name is already there).
std::string newPrintFileName(const std::string& directory, const QDateTime& when);

// Where the PDF files of jobs without a printer go, ending in "/": the
// user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), made when
// it is missing; the home folder when it cannot be made.
std::string printFileDirectory();

// The default printer at high resolution, the same object for the whole
// run while the default printer stays the same, so that every choice made
// with printerSetUp() (paper, orientation, margins, the printer's own
// options) reaches every job. Empty when the system has no printer.
std::shared_ptr<QPrinter> defaultPrinterSetUp();

// The printer of one job: defaultPrinterSetUp(), or without one a new PDF
// printer whose file, new in printFileDirectory(), is named in `*pdfPath`
// (left empty when a real printer was found).
std::shared_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath);

// Whether the system names a default printer.
bool hasDefaultPrinter();
