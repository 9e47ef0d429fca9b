// Finding the default printer through QPrinterInfo.
#include "printing/ui/default_printer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

std::string newPrintFileName(const std::string& directory, const QDateTime& when) {
  // The directory is joined without a separator, so it must already end in "/".
  const QString stem = QString::fromStdString(directory) + "LumoRask-" +
                       when.toString("yyyy-MM-dd-HHmmss");
  QString name = stem + ".pdf";
  // The first clash gives "-2", the next "-3". The name is only tested here, not reserved: the
  // file comes into being when the job writes it.
  for (int n = 2; QFileInfo::exists(name); ++n) name = stem + "-" + QString::number(n) + ".pdf";
  return name.toStdString();
}

std::string printFileDirectory() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::homePath();
  if (!folder.endsWith('/')) folder += '/';
  return folder.toStdString();
}

bool hasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

namespace {

// Returns a reference to the one shared slot, so callers replace or drop the printer in place. The
// cleanup is registered once per application object.
std::shared_ptr<QPrinter>& keptPrinter() {
  static std::shared_ptr<QPrinter> kept;
  static bool dropAtEnd = false;
  // A printer outliving the application would be torn down without it.
  if (!dropAtEnd && QCoreApplication::instance()) {
    dropAtEnd = true;
    // Runs while the application object is being destroyed. Clearing the flag afterwards lets a
    // later application object register its own cleanup.
    qAddPostRoutine([] {
      keptPrinter().reset();
      dropAtEnd = false;
    });
  }
  return kept;
}

}  // namespace

std::shared_ptr<QPrinter> defaultPrinterSetUp() {
  std::shared_ptr<QPrinter>& kept = keptPrinter();
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    kept.reset();
    return nullptr;
  }
  // The printer is compared by name. While the name stays the same the object is reused with its
  // settings; another default printer gets a fresh object, and the earlier choices are gone.
  if (!kept || kept->printerName() != info.printerName())
    kept = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
  return kept;
}

std::shared_ptr<QPrinter> openDefaultPrinter(std::string* pdfPath) {
  pdfPath->clear();
  if (std::shared_ptr<QPrinter> printer = defaultPrinterSetUp()) return printer;
  // This printer is not put in the kept slot, so each job without a real printer gets its own
  // object and file name.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  *pdfPath = newPrintFileName(printFileDirectory(), QDateTime::currentDateTime());
  printer->setOutputFileName(QString::fromStdString(*pdfPath));
  return printer;
}
