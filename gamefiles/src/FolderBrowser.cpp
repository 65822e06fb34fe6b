/*
 * Wraps a folder dialog: the constructor fits the flags to the shell version, Browse runs
 * browseForFolder and records the choice, and GetPath returns the path only after a choice made
 * with BIF_RETURNONLYFSDIRS.
 */
#include <packwell/FolderBrowser.h>
#include <packwell/UiHook.h>

namespace packwell {

CFolderBrowser::CFolderBrowser(const char* title, UINT flags)
    : m_title(title ? title : ""), m_flags(AdaptFlags(flags, GetShellVersion())) {}

UINT CFolderBrowser::AdaptFlags(UINT flags, DWORD shellVersion) {
    // From shell 0x50000 up, the edit box and new dialog style are forced on; below that, both are
    // dropped.
    if (shellVersion < 0x50000)
        flags &= ~(BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE | BIF_STATUSTEXT);
    else
        flags = (flags & ~(BIF_VALIDATE | BIF_STATUSTEXT)) | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    if (shellVersion < 0x40047)
        flags &= ~(BIF_BROWSEINCLUDEFILES | BIF_EDITBOX);
    return flags;
}

int CFolderBrowser::Browse() {
    m_path.clear();
    m_chosen = browseForFolder(m_title, m_path);
    if (!m_chosen)
        m_path.clear();
    return m_chosen ? IDOK : IDCANCEL;
}

std::string CFolderBrowser::GetPath() const {
    if (!(m_flags & BIF_RETURNONLYFSDIRS) || !m_chosen)
        return {};
    return m_path;
}

} // namespace packwell
