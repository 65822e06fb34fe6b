#include <QDialog>
#include <platform/DialogRunner.h>

namespace platform::ui {

namespace {
DialogRunner& current() {
    static DialogRunner runner;
    return runner;
}
} // namespace

int runDialogModal(QDialog& dialog) {
    if (current())
        return current()(dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void setDialogRunner(DialogRunner runner) {
    current() = std::move(runner);
}

} // namespace platform::ui
