/*
 * Holds the studio's process-wide state: the archive resource tree, the Packwell function binding,
 * the game folder and the studio dialog. InitInstance loads and binds Packwell.dll once and asks
 * it for the game folder, while UsePackwell supplies both directly and marks the start as done.
 * Initialize rebuilds the resource tree that the RIM browser shows. OpenTextureStudio,
 * DisplayTextureStudio and CloseTextureStudio create, run and destroy the dialog in that order.
 * LoadRIMTexture reads a RIM file from inside the game folder and decodes it.
 */
#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <platform/GamePaths.h>
#include <platform/RegularFile.h>
#include <skinwright/RimBrowserDlg.h>
#include <skinwright/TextureStudioApp.h>
#include <skinwright/TextureStudioDlg.h>
#include <vector>

namespace {

// The largest RIM file read is 64 << 20 bytes, which is 67,108,864 bytes (64 MiB).
constexpr std::size_t kMaxRimFile = 64u << 20;

// capacity must be at least 1. For example, "ABCDE" with capacity 4 gives "ABC" and a terminator,
// and a null out writes nothing.
void CopyBounded(char* out, const std::string& text, std::size_t capacity) {
    if (!out)
        return;
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

} // namespace

CTextureStudioApp::CTextureStudioApp() {
    // This is the root node's name, shown as the first "Look in" entry of the browser.
    std::strcpy(m_Root.szName, "Zor Resources");
}

CTextureStudioApp::~CTextureStudioApp() {
    // Widgets may only go while the application object lives; at process exit after it the
    // dialog's memory goes with the process.
    if (QCoreApplication::instance())
        m_pDialog.reset();
    else
        (void)m_pDialog.release();
    FreeResourceChildren(m_Root);
}

CTextureStudioApp& CTextureStudioApp::Instance() {
    // A function-local static, created on first use and destroyed at process exit.
    static CTextureStudioApp app;
    return app;
}

void CTextureStudioApp::InitInstance() {
    if (m_bStarted)
        return;
    m_bStarted = true;
    // The library handle is kept as a member so the bound functions stay valid while the app
    // lives.
    m_hPackwell = platform::Module("Packwell.dll");
    m_Packwell.Bind(m_hPackwell.handle());
    // The length first: the editor asks the folder question itself, the studio only takes
    // the answer.
    // A buffer as long as the folder, however deep it lies.
    DWORD size = 0;
    // The first call passes no buffer and only asks for the length. GetZorFolder may be absent,
    // and then the folder stays empty.
    if (m_Packwell.GetZorFolder && (m_Packwell.GetZorFolder(nullptr, &size), size > 0)) {
        // One extra byte leaves room for a terminator: a reported size of 12 gives a 13-byte
        // buffer, and size is set to 13 for the second call.
        std::vector<char> folder(std::size_t(size) + 1, '\0');
        size = static_cast<DWORD>(folder.size());
        if (m_Packwell.GetZorFolder(folder.data(), &size)) {
            // The last byte is forced to a terminator whatever the call wrote.
            folder.back() = '\0';
            m_strGameFolder = folder.data();
        }
    }
}

void CTextureStudioApp::UsePackwell(const PackwellBinding& binding, const std::string& gameFolder) {
    // Marking the start done keeps a later InitInstance from loading the DLL and overwriting this
    // binding.
    m_bStarted = true;
    m_Packwell = binding;
    m_strGameFolder = gameFolder;
}

void CTextureStudioApp::ResetResourceTree() {
    FreeResourceChildren(m_Root);
}

void CTextureStudioApp::Initialize(ModuleStatusCallback status) {
    InitInstance();
    m_pfnStatus = status;
    // The old tree is freed first, so calling Initialize again does not add entries twice.
    ResetResourceTree();
    // The wrapper makes a null status callback a no-op.
    BuildResourceIndex(m_Root, m_strGameFolder, m_Packwell, [status](const char* text) {
        if (status)
            status(text);
    });
}

POLYSET* CTextureStudioApp::OpenTextureStudio(QWidget* parent, const POLYSET* set) {
    InitInstance();
    // A second open without a close replaces the earlier dialog and its copy.
    m_pDialog = std::make_unique<CTextureStudioDlg>(parent);
    return m_pDialog->SetPolySet(set);
}

bool CTextureStudioApp::DisplayTextureStudio(POLYSET** out) {
    if (!m_pDialog)
        return false;
    // A cancelled dialog leaves out untouched and returns false.
    if (!m_pDialog->DoModal())
        return false;
    if (out)
        *out = m_pDialog->WorkingCopy();
    return true;
}

void CTextureStudioApp::CloseTextureStudio() {
    m_pDialog.reset();
}

DWORD CTextureStudioApp::OpenRIMTexturePath(char* name, char* path, DWORD size[2], void** bitmap) {
    InitInstance();
    CRimBrowserDlg dialog(m_Root, nullptr);
    if (!dialog.DoModal())
        return 0;
    const RESOURCENODE* node = dialog.GetCurrentNode();
    ArchiveTextureInfo info;
    CDibBitmap* picture = LoadArchiveTexture(node, m_strGameFolder, m_Packwell, &info);
    // The chosen file is decoded again here; if that fails, 0 is returned and no output is
    // written.
    if (!picture)
        return 0;
    CopyBounded(name, node->szName, kCallerTextBuffer);
    CopyBounded(path, BuildNodePath(node), kCallerTextBuffer);
    if (size) {
        size[0] = info.width;
        size[1] = info.height;
    }
    if (bitmap)
        *bitmap = picture;
    else
        delete picture;
    return 1;
}

CDibBitmap* LoadRIMTexture(const std::string& name, std::uint32_t size[2], std::uint32_t* transparentColour,
                           std::uint8_t* masked) {
    // All outputs are zeroed first, so every failure path leaves them at zero.
    if (size)
        size[0] = size[1] = 0;
    if (transparentColour)
        *transparentColour = 0;
    if (masked)
        *masked = 0;
    const CTextureStudioApp& app = CTextureStudioApp::Instance();
    if (app.GameFolder().empty())
        return nullptr;
    // The name is resolved under the game folder, and a name that cannot be confined there returns
    // null.
    const platform::ConfinedPath confined = platform::confinePath(app.GameFolder(), name);
    if (!confined)
        return nullptr;
    // Only a regular file is read: a FIFO or a device under that name would hold the editor.
    std::vector<char> data;
    if (!platform::readRegularFile(confined.path(), data, kMaxRimFile) || data.empty())
        return nullptr;
    ArchiveTextureInfo info;
    CDibBitmap* bitmap = DecodeRimImage(data.data(), data.size(), app.Packwell(), &info, transparentColour);
    if (!bitmap) {
        // Decoding may already have written the transparent colour, so it is cleared again on
        // failure.
        if (transparentColour)
            *transparentColour = 0;
        return nullptr;
    }
    if (size) {
        // The size comes from the decoded bitmap, not from the file's header info.
        size[0] = bitmap->Width();
        size[1] = bitmap->Height();
    }
    if (masked)
        *masked = info.masked;
    return bitmap;
}
