// The program's icon ("0UEBERICO"): a calendar sheet, drawn rather than
// shipped as an image file.
#pragma once

#include <QIcon>

QIcon programIcon();
