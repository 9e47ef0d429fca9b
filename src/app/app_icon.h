// The program's icon ("0UEBERICO"): a calendar sheet, drawn once as
// data/desktop/de.lumorask.LumoRask.svg and rendered to PNG files of the
// hicolor sizes by the build. It is read from share/icons/hicolor beside the
// program's bin/ folder (installation and build tree alike), else from the
// icon theme.
#pragma once

#include <QIcon>
#include <QString>

QIcon programIcon();
// The hicolor folder the icon is read from first.
QString programIconFolder();
