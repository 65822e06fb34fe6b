#pragma once

#include <platform/WinTypes.h>
#include <string>

// The folder-selection dialog, shown through the host's user-interface hook.

#define BIF_RETURNONLYFSDIRS 0x0001u
#define BIF_DONTGOBELOWDOMAIN 0x0002u
#define BIF_STATUSTEXT 0x0004u
#define BIF_RETURNFSANCESTORS 0x0008u
#define BIF_EDITBOX 0x0010u
#define BIF_VALIDATE 0x0020u
#define BIF_NEWDIALOGSTYLE 0x0040u
#define BIF_BROWSEINCLUDEFILES 0x4000u

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif

namespace packwell {

class CFolderBrowser {
public:
    CFolderBrowser(const char* title, UINT flags);

    // IDOK with a folder chosen, IDCANCEL otherwise.
    int Browse();
    // The chosen folder; empty when nothing was chosen or when the browser was not limited to
    // folders of the file system.
    std::string GetPath() const;

    UINT flags() const { return m_flags; }

    // The options the folder dialog of a given shell version understands (major version in the
    // high 16 bits; 0 for none found).
    static UINT AdaptFlags(UINT flags, DWORD shellVersion);
    // There is no Windows shell here: no version is found.
    static DWORD GetShellVersion() { return 0; }

private:
    std::string m_title;
    UINT m_flags;
    bool m_chosen = false;
    std::string m_path;
};

} // namespace packwell
