/*
 * Wraps a folder chooser around the m_bi record. The constructor fills that record with the owner,
 * root, title, a zeroed display-name buffer the object owns, and flags adapted to the shell's
 * version. Browse hands the title, root and flags to the platform prompt backend, keeps the chosen
 * path and copies its last part into the buffer. GetPath then returns that path only when the
 * flags include BIF_RETURNONLYFSDIRS and the path starts with '/'.
 */
#include <cstring>
#include <platform/ModuleLoader.h>
#include <platform/Prompts.h>
#include <uikit/FolderBrowser.h>
// After WinUser.h: the game-file library spells the same BIF_ values as macros.
#include <packwell/FolderBrowser.h>

namespace uikit {

namespace {
// The shell's version record, as DllGetVersion fills it (20 bytes).
struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
using DllGetVersionProc = long (*)(DLLVERSIONINFO*);
} // namespace

CFolderBrowser::CFolderBrowser(const char* lpszTitle, UINT nFlags, QWidget* pOwner, const char* pidlRoot)
    : m_pszDisplayName(new char[kDisplayNameSize]) {
    std::memset(m_pszDisplayName, 0, kDisplayNameSize);
    m_bi.hwndOwner = pOwner;
    // A null root or title becomes an empty string, so later reads never meet a null.
    m_bi.pidlRoot = pidlRoot ? pidlRoot : "";
    m_bi.pszDisplayName = m_pszDisplayName;
    m_bi.lpszTitle = lpszTitle ? lpszTitle : "";
    // Each construction loads and frees shell32 once to read its version.
    m_bi.ulFlags = AdaptFlags(nFlags, GetShellVersion());
}

CFolderBrowser::~CFolderBrowser() {
    delete[] m_pszDisplayName;
}

UINT CFolderBrowser::AdaptFlags(UINT nFlags, DWORD shellVersion) {
    return packwell::CFolderBrowser::AdaptFlags(nFlags, shellVersion);
}

DWORD CFolderBrowser::GetShellVersion(DWORD* pMajor, DWORD* pMinor) {
    HMODULE shell = LoadLibraryA("shell32.dll");
    // Returns 0, leaving the out-parameters untouched, when the library or its export is missing
    // or the call reports a negative result.
    if (!shell)
        return 0;
    DWORD version = 0;
    if (auto proc = reinterpret_cast<DllGetVersionProc>(GetProcAddress(shell, "DllGetVersion"))) {
        DLLVERSIONINFO info{};
        info.cbSize = sizeof(info);
        if (proc(&info) >= 0) {
            // Major goes in the high 16 bits and minor in the low: 5.80 gives (5 << 16) + 80 =
            // 0x00050050.
            version = (info.dwMajorVersion << 16) + info.dwMinorVersion;
            if (pMajor)
                *pMajor = info.dwMajorVersion;
            if (pMinor)
                *pMinor = info.dwMinorVersion;
        }
    }
    FreeLibrary(shell);
    return version;
}

int CFolderBrowser::Browse() {
    // The earlier result is cleared first, so a cancelled browse leaves nothing chosen.
    m_bChosen = false;
    m_strChosen.clear();
    std::memset(m_pszDisplayName, 0, kDisplayNameSize);

    platform::ui::FolderRequest request;
    request.title = m_bi.lpszTitle;
    request.initialFolder = m_bi.pidlRoot;
    request.flags = m_bi.ulFlags;
    std::string folder;
    // A failed prompt and an empty answer both count as cancel.
    if (!platform::ui::promptBackend().browseFolder(m_bi.hwndOwner, request, folder) || folder.empty())
        return IDCANCEL;

    m_bChosen = true;
    m_strChosen = folder;
    // The display name is the folder's last part, cut to the buffer.
    std::string name = folder;
    // Trailing slashes are cut but a lone "/" is kept: "/a/b/" becomes "b", and "/" stays "/".
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos && name.size() > 1)
        name = name.substr(slash + 1);
    // At most size-1 bytes are copied; the last byte keeps the zero from the memset, so the name
    // stays terminated.
    std::strncpy(m_pszDisplayName, name.c_str(), kDisplayNameSize - 1);
    return IDOK;
}

std::string& CFolderBrowser::GetPath(std::string& out) const {
    out.clear();
    // Empty when the flag is off or nothing has been chosen.
    if (!(m_bi.ulFlags & BIF_RETURNONLYFSDIRS) || !m_bChosen)
        return out;
    // Only a file-system path counts.
    if (!m_strChosen.empty() && m_strChosen.front() == '/')
        out = m_strChosen;
    return out;
}

} // namespace uikit
