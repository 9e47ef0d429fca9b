// Finding the default printer through QPrinterInfo.
#include "printing/ui/default_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "common/file_names.h"

bool hasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

std::unique_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath) {
  pdfPath->clear();
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  *pdfPath = programDirectory() + kPrintFileName;
  printer->setOutputFileName(QString::fromStdString(*pdfPath));
  return printer;
}
