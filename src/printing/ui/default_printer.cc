// Finding the default printer through QPrinterInfo.
#include "printing/ui/default_printer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/file_names.h"

// Picks where a job's output goes: the system's default printer when there is one, otherwise a PDF
// printer writing to a fresh, time-stamped file.
std::string newPrintFileName(const std::string& directory, const QDateTime& when) {
  const QString stem = QString::fromStdString(directory) + "LumoRask-" +
                       when.toString("yyyy-MM-dd-HHmmss");
  QString name = stem + ".pdf";
  // The plain name counts as the first, so numbering starts at 2: with stem.pdf and stem-2.pdf
  // present, the result is stem-3.pdf.
  for (int n = 2; QFileInfo::exists(name); ++n) name = stem + "-" + QString::number(n) + ".pdf";
  return name.toStdString();
}

bool hasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

std::unique_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath) {
  // The caller tells a real printer from a PDF file by the empty path, so an old value must not
  // survive.
  pdfPath->clear();
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  *pdfPath = newPrintFileName(programDirectory(), QDateTime::currentDateTime());
  printer->setOutputFileName(QString::fromStdString(*pdfPath));
  return printer;
}
