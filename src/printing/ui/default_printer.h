// The printer a job goes to: the system's default printer, or, on a system
// without one, a PDF file in the program directory.
#pragma once

#include <memory>
#include <string>

class QPrinter;

// "LumoRask.pdf": the document of a job without a printer.
constexpr const char* kPrintFileName = "LumoRask.pdf";

// The default printer at high resolution. Without one, a PDF printer whose
// file is named in `*pdfPath` (left empty when a real printer was found).
std::unique_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath);

// Whether the system names a default printer.
bool hasDefaultPrinter();
