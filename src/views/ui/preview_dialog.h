// The planning preview (command 115 of a list window): the next ten
// occurrences of an appointment's resubmission rule in the modal dialog
// "VORSCHAUDLG". Nothing is stored.
#pragma once

#include <string>

#include "store/appointment_record.h"

class QWidget;

// Shows the preview of `appointment` owned by `owner`; an appointment
// without a rule gets "Keine Wiedervorlage angegeben!" instead.
void showPreview(QWidget* owner, const Appointment& appointment);

// The dialog on a prepared text (Windows-1252, lines ended by a carriage
// return), as showPreview opens it.
void showPreviewText(QWidget* owner, const std::string& text);
