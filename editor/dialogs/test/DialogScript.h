#pragma once

// Runs every modal dialog through a test's `fill`, which types into it as a designer would, then
// presses OK (or Cancel when fill says so); counts the dialogs shown. For the tests of the
// commands and the view that open dialogs.

#include <QDialog>
#include <dialogs/ModalRunner.h>
#include <functional>
#include <platform/WinUser.h>

namespace dialogtest {

class DialogScript {
public:
    explicit DialogScript(std::function<bool(QDialog&)> fill) {
        dialogs::SetModalRunner([this, fill](QDialog& dialog) {
            ++shown;
            dialog.show();
            if (!fill(dialog)) {
                dialog.reject();
                return IDCANCEL;
            }
            dialog.accept();
            const bool accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
            dialog.hide();
            return accepted ? IDOK : IDCANCEL;
        });
    }
    ~DialogScript() { dialogs::SetModalRunner(nullptr); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    int shown = 0;
};

} // namespace dialogtest
