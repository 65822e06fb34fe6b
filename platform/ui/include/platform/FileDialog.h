#pragma once

// The class library's file dialog, on the prompt service: constructed with the open/save
// choice, default extension, initial name, OFN_* flags and a Windows filter string, run with
// DoModal, read through the path accessors.

#include <platform/Prompts.h>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

class QM_UI_API CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                QWidget* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a chosen file, IDCANCEL otherwise (the previous result stays cleared).
    virtual int DoModal();

    std::string GetPathName() const;  // the first chosen path
    std::string GetFileName() const;  // its name with extension
    std::string GetFileExt() const;   // its extension without the dot
    std::string GetFileTitle() const; // its name without extension
    std::string GetFolderPath() const;
    const std::vector<std::string>& GetPathNames() const { return m_result.paths; }

    // The request the dialog runs with; callers may adjust it before DoModal (as the
    // OPENFILENAME record: title, start folder, flags, filter index). Without a start folder the
    // dialog opens where the user last was (FileDialogFolder.h).
    FileDialogRequest m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    QWidget* m_parent;
    FileDialogResult m_result;
};

} // namespace platform::ui
