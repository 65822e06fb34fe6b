/*
 * Holds a file dialog request built from the constructor arguments, runs it through the prompt
 * backend in DoModal, and splits the first chosen path into name, extension, title and folder.
 * Each accessor works on the result of the last DoModal and gives empty text before a successful
 * one.
 */
#include <platform/FileDialog.h>
#include <platform/FileDialogFolder.h>

namespace platform::ui {

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, QWidget* parent)
    : m_bOpenFileDialog(openFileDialog), m_parent(parent) {
    // Null strings become empty ones.
    m_ofn.open = openFileDialog != FALSE;
    m_ofn.defaultExtension = defaultExtension ? defaultExtension : "";
    m_ofn.initialName = fileName ? fileName : "";
    m_ofn.flags = flags;
    m_ofn.filter = filter ? filter : "";
}

int CFileDialog::DoModal() {
    m_result = {};
    m_ofn.open = m_bOpenFileDialog != FALSE;
    // A dialog without a folder of its own opens where the user last was, never in the current
    // folder (the program's own); the request itself is left as the caller made it.
    FileDialogRequest request = m_ofn;
    // hasOwnFolder decides from the request itself, and only the copy gets the start folder.
    if (!hasOwnFolder(request))
        request.initialFolder = fileDialogStartFolder();
    FileDialogResult result;
    if (!promptBackend().fileDialog(m_parent, request, result) || result.paths.empty())
        return IDCANCEL;
    m_result = std::move(result);
    rememberFileDialogChoice(m_result.paths.front());
    // The chosen filter index is kept in m_ofn and so goes into the next DoModal's request.
    m_ofn.filterIndex = m_result.filterIndex;
    return IDOK;
}

std::string CFileDialog::GetPathName() const {
    return m_result.paths.empty() ? std::string() : m_result.paths[0];
}

std::string CFileDialog::GetFileName() const {
    const std::string path = GetPathName();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts: archive.tar.gz gives gz here and archive.tar as the title.
std::string CFileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const {
    const std::string name = GetFileName();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFolderPath() const {
    const std::string path = GetPathName();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace platform::ui
