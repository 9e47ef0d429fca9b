// Refusing typed text the store cannot hold; see typed_text.h.
#include "common/ui/typed_text.h"

#include <QLineEdit>

#include "common/character_set.h"
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/storable_text.h"
#include "common/string_table.h"

bool acceptTypedText(QLineEdit* edit) {
  // An empty fault means the text can be stored. The check works on UTF-8 and its fault is
  // converted to Windows-1252 for the message box, as the core's texts are byte strings.
  const std::string fault = textFault(edit->text().toUtf8().toStdString(), storedCharacterSet());
  if (fault.empty()) return true;
  prompts().messageBox(utf8ToAnsi(fault), stringText(40), MessageIcon::exclamation,
                       MessageButtons::ok);
  edit->setFocus();
  edit->selectAll();
  return false;
}
