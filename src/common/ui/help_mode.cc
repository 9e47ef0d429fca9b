#include "common/ui/help_mode.h"

#include <QApplication>

namespace {
bool helpModeOn = false;
}

bool helpMode() { return helpModeOn; }

void setHelpMode(bool on) {
  if (on == helpModeOn) return;
  helpModeOn = on;
  // The help cursor stands for the HELPCURSOR resource.
  if (on)
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  else
    QApplication::restoreOverrideCursor();
}
