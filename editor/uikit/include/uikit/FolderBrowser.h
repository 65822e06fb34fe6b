#pragma once

// The folder question the editor asks: the options are adapted to what the folder dialog of
// the shell version found at run time understands (the same rules as the game-file library's
// own folder question), the dialog itself is the prompt service's.

#include <platform/WinUser.h>
#include <string>

class QWidget;

namespace uikit {

// The folder-browse record. The root is a folder path here (the start of the question); the
// display name receives the last part of the chosen folder.
struct BROWSEINFO {
    QWidget* hwndOwner = nullptr;
    std::string pidlRoot;
    char* pszDisplayName = nullptr;
    std::string lpszTitle;
    UINT ulFlags = 0;
    void* lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};

class CFolderBrowser {
public:
    static constexpr std::size_t kDisplayNameSize = 260;

    CFolderBrowser(const char* lpszTitle, UINT nFlags, QWidget* pOwner = nullptr,
                   const char* pidlRoot = nullptr);
    ~CFolderBrowser();
    CFolderBrowser(const CFolderBrowser&) = delete;
    CFolderBrowser& operator=(const CFolderBrowser&) = delete;

    // IDOK when a folder was chosen, else IDCANCEL (and the previous choice is dropped).
    int Browse();
    // The chosen folder; empty when the options do not ask for file-system folders only, when
    // nothing was chosen, or when the choice is not a folder path.
    std::string& GetPath(std::string& out) const;

    const BROWSEINFO& info() const { return m_bi; }
    const char* displayName() const { return m_pszDisplayName; }

    // The folder dialog's options for a shell version (major in the high 16 bits, 0 for none).
    static UINT AdaptFlags(UINT nFlags, DWORD shellVersion);
    // Asks "shell32.dll" for its version through its "DllGetVersion" entry: major x 65536 +
    // minor, 0 when the library, the entry or the call fails.
    static DWORD GetShellVersion(DWORD* pMajor = nullptr, DWORD* pMinor = nullptr);

private:
    BROWSEINFO m_bi;
    char* m_pszDisplayName;
    bool m_bChosen = false;
    std::string m_strChosen;
};

} // namespace uikit
