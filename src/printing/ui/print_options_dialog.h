// The print options "DRUCKMEN": margins, whether departments and areas are
// printed, and the print font. Confirmed options are written to the
// settings file at once.
#pragma once

#include <string>

#include "settings/settings.h"

class Printer;
class QWidget;

// Before the dialog the settings' print font, when one was chosen, is made
// the job's font; otherwise the job's font record goes into the settings.
// "O&k" and "&Drucken" take valid margins and the options into `settings`
// and write them to `iniPath`; invalid margins keep the dialog open with
// their message. "&Schrift" chooses the font (font_choice.h) on a printer of
// `printerDpi`. True only for "&Drucken".
bool printOptions(QWidget* owner, Printer& printer, int printerDpi, Settings& settings,
                  const std::string& iniPath);

// A margin as typed: a decimal integer with an optional sign, blanks around
// it allowed. False for anything else, also for a value beyond 16 bits.
bool readMargin(const std::string& text, std::int16_t* value);
