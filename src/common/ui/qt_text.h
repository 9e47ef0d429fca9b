// The conversion of texts at the widget boundary: the core holds
// Windows-1252 byte strings, the widgets hold QString.
#pragma once

#include <QString>
#include <string>

#include "common/codepage.h"

inline QString toQt(const std::string& ansiText) {
  return QString::fromUtf8(ansiToUtf8(ansiText).c_str());
}

inline std::string fromQt(const QString& text) {
  return utf8ToAnsi(text.toUtf8().toStdString());
}
