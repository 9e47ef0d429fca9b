// The check of a text the user typed into a dialog before it is stored.
//
// A character the store's character set (Zeichensatz) cannot hold would
// turn into "?" on its way into the data files. Instead the dialog refuses
// the text with the message `lumo add` gives (common/storable_text.h),
// naming the character and the character set, shown with the program's
// prompts; the field gets the focus with its text selected, so the user can
// mend it. Nothing is stored that the user did not write.
#pragma once

class QLineEdit;

// True when the text of `edit` can be stored; otherwise the refusal is
// shown and false given.
bool acceptTypedText(QLineEdit* edit);
