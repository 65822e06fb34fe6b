#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <uikit/QxFileDialogEx.h>

namespace uikit {

CQxFileDialogEx::CQxFileDialogEx(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                                 DWORD dwFlags, const char* lpszFilter, QWidget* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {}

QWidget* CQxFileDialogEx::ownerWindow() const {
    if (m_parent)
        return m_parent->window();
    return QApplication::activeWindow();
}

int CQxFileDialogEx::DoModal() {
    // No hook procedure: the dialog runs as the system shows it.
    m_ofn.flags &= ~OFN_ENABLEHOOK;

    // Both may be gone by the time the dialog returns; neither is touched then.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> owner = ownerWindow();
    bool disabledHere = false;
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        disabledHere = true;
    }

    const int result = CFileDialog::DoModal();

    if (disabledHere && owner)
        owner->setEnabled(true);
    if (focus)
        focus->setFocus();
    return result == IDOK ? IDOK : IDCANCEL;
}

} // namespace uikit
