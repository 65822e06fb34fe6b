#pragma once

// Every modal dialog of the shell runs through here. A person gets the dialog's own event
// loop; the scripted driver installs a runner that records the dialog and closes it, so a
// scripted run never waits for somebody to click.

#include <functional>

class QDialog;

namespace dialogs {

using ModalRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog modally: IDOK or IDCANCEL (or what the runner returns).
int RunModal(QDialog& dialog);
// nullptr restores the plain modal loop.
void SetModalRunner(ModalRunner runner);

} // namespace dialogs
