// The messages of the print job: one box per failure kind, text and caption
// from the string table (65000 + 2 x kind and the number after it).
#pragma once

#include "printing/print_device.h"

// Shows the task-modal box for a failure (exclamation icon, no owner).
// PrintStatus::ok shows nothing.
void showPrintError(PrintStatus status);
