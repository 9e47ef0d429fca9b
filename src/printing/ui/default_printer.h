// The printer a job goes to: the system's default printer, or, on a system
// without one, a PDF file in the program directory.
#pragma once

#include <memory>
#include <string>

class QPrinter;

class QDateTime;

// The document of a job without a printer: a new file in `directory` for
// every job, "LumoRask-YYYY-MM-DD-HHMMSS.pdf" after the time it was made
// ("-2", "-3" ... added when a file of that name is already there).
std::string newPrintFileName(const std::string& directory, const QDateTime& when);

// The default printer at high resolution. Without one, a PDF printer whose
// file, new in the program directory, is named in `*pdfPath` (left empty
// when a real printer was found).
std::unique_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath);

// Whether the system names a default printer.
bool hasDefaultPrinter();
