#pragma once

// A name read from a level (an object's, a generator's, a particle generator's) in an edit of an
// item dialog or page. The level holds it as bytes in the game's code page; the edit shows it
// decoded. Reading it back gives exactly the bytes shown when the designer left the text as it
// was, so an untouched name leaves the editor byte for byte whatever it holds; an edited name is
// written in the code page, and a character the code page cannot hold is refused with a message
// naming it, as a failed data check is: the dialog stays open and nothing is written.

#include <string>

class QLineEdit;

namespace dialogs {

class CItemDialog;

// Shows the bytes in the edit and remembers them with the text the edit then holds.
void ShowGameText(QLineEdit* edit, const std::string& bytes);

// The edit's name as the level stores it, into `bytes`. False when the text holds a character
// the code page cannot hold: the refusal is shown on `dialog` (when given) with the focus on the
// edit, and `bytes` is left as it was.
bool ReadGameText(CItemDialog* dialog, QLineEdit* edit, std::string& bytes);

} // namespace dialogs
