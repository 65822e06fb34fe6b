#include <QDialog>
#include <dialogs/ModalRunner.h>
#include <platform/WinUser.h>

namespace dialogs {
namespace {
ModalRunner& runner() {
    static ModalRunner current;
    return current;
}
} // namespace

int RunModal(QDialog& dialog) {
    if (runner())
        return runner()(dialog);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SetModalRunner(ModalRunner r) {
    runner() = std::move(r);
}

} // namespace dialogs
