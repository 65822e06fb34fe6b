#include <QDialog>
#include <QTimer>
#include <platform/DialogRunner.h>
#include <platform/Prompts.h>

namespace platform::ui {

namespace {
DialogRunner& current() {
    static DialogRunner runner;
    return runner;
}
} // namespace

int runDialogModal(QDialog& dialog) {
    // A dialog run while the splash is up (the tip of the day in its last second) is not
    // covered by it.
    OpenPromptScope open;
    if (current())
        return current()(dialog);
    return execInFront(dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
}

int execInFront(QDialog& dialog) {
    // The first turn of the dialog's loop comes after it is shown.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (!dialog.isVisible())
            return; // answered already
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

void setDialogRunner(DialogRunner runner) {
    current() = std::move(runner);
}

} // namespace platform::ui
