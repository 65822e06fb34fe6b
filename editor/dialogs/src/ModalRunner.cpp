#include <QDialog>
#include <dialogs/ModalRunner.h>
#include <platform/DialogRunner.h>

namespace dialogs {

// The runner lives in the platform's UI library so that dialogs of the loaded modules run
// through the same one as the program's own.
int RunModal(QDialog& dialog) {
    return platform::ui::runDialogModal(dialog);
}

void SetModalRunner(ModalRunner r) {
    platform::ui::setDialogRunner(std::move(r));
}

} // namespace dialogs
