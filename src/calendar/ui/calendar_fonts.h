// The font of the calendar windows' grids and texts: a fixed-pitch font, so
// that the texts' blank-padded columns line up as intended.
#pragma once

#include <QFont>

QFont calendarFont();
