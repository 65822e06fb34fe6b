#pragma once

// The one place modal dialogs run, shared by the program and the libraries it loads. A person
// gets the dialog's own event loop; a scripted run installs a runner that works the dialog
// and closes it, so that nothing waits for a click, also inside the modules' dialogs.

#include <functional>
#include <platform/WinUser.h>

class QDialog;

namespace platform::ui {

using DialogRunner = std::function<int(QDialog& dialog)>;

// Runs the dialog modally: IDOK or IDCANCEL (or what the installed runner returns).
QM_UI_API int runDialogModal(QDialog& dialog);
// The dialog's own modal loop, the dialog raised and given the keyboard once it shows: a dialog
// asked for while no window of the program is active (early in start-up) or while another
// holds the focus still takes the keys typed. QDialog::exec's result.
QM_UI_API int execInFront(QDialog& dialog);
// nullptr restores the plain modal loop.
QM_UI_API void setDialogRunner(DialogRunner runner);

} // namespace platform::ui
