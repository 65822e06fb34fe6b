#pragma once

// The editor's open/save file dialog: the class library's file dialog run without a hook
// procedure, with its owner window disabled while it runs and the focus given back after.

#include <platform/FileDialog.h>

namespace uikit {

class CQxFileDialogEx : public platform::ui::CFileDialog {
public:
    CQxFileDialogEx(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                    const char* lpszFileName = nullptr,
                    DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                    QWidget* pParentWnd = nullptr);

    // IDOK when a file was chosen, else IDCANCEL (the request, initial name included, is left
    // as it was).
    int DoModal() override;

    // The window disabled while the dialog runs: the parent's top-level window, or the
    // application's active window when there is no parent.
    QWidget* ownerWindow() const;
};

} // namespace uikit
