// The print font between the settings' logical font record and QFont.
//
// Heights in the record are device units of the printer (negative: the
// character height, positive: the cell height); `dpi` is the printer's
// resolution, by which a point size becomes device units and back.
#pragma once

#include <QFont>

#include "settings/settings.h"

// Point size of the face used for a record of height 0, the printer's
// default font.
constexpr double kDefaultPrintPointSize = 10.0;

QFont qFontFromRecord(const PrinterFont& record, int dpi);
PrinterFont recordFromQFont(const QFont& font, int dpi);
