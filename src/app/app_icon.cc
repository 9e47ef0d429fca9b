#include "app/app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/desktop_setup.h"

namespace {

// The sizes the build renders and the installation ships.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon iconFromFolder(const QString& hicolor) {
  QIcon icon;
  for (int size : kIconSizes) {
    const QString file = QString("%1/%2x%2/apps/%3.png").arg(hicolor).arg(size).arg(kDesktopId);
    if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace

QString programIconFolder() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/icons/hicolor");
}

QIcon programIcon() {
  static QIcon icon = [] {
    // The icon beside the program (an installation, or the build tree, which
    // keeps the same layout) before the theme's, which may be an older
    // installation's.
    QIcon found = iconFromFolder(programIconFolder());
    if (found.isNull()) found = QIcon::fromTheme(kDesktopId);
    return found;
  }();
  return icon;
}
