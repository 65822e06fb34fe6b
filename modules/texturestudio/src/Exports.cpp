// The entry points the editor binds by name at start-up.

#include <cstring>
#include <modulekit/SceneViewCtrl.h>
#include <platform/PlatformApi.h>
#include <platform/WindowMessages.h>
#include <skinwright/RimBrowserDlg.h>
#include <skinwright/TextureStudioApp.h>

using MODULESTATUSCALLBACK = void (*)(const char* text);

namespace {
constexpr std::size_t kCallerBuffer = 260;

// The editor's buffers hold 260 bytes each: longer texts are cut there, terminator included.
void CopyBounded(char* out, const std::string& text) {
    if (!out)
        return;
    const std::size_t length = std::min(text.size(), kCallerBuffer - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}
} // namespace

QM_EXPORT BOOL Initialize(MODULESTATUSCALLBACK callback) {
    CTextureStudioApp::Instance().Initialize(callback);
    return TRUE;
}

QM_EXPORT BOOL RegisterControls() {
    // Qt widgets need no window classes; the controls are ordinary classes of the module.
    return TRUE;
}

QM_EXPORT POLYSET* OpenTextureStudio(HWND parent, POLYSET* set) {
    return CTextureStudioApp::Instance().OpenTextureStudio(platform::ui::widgetFromHwnd(parent), set);
}

QM_EXPORT std::uint8_t DisplayTextureStudio(POLYSET** result) {
    return CTextureStudioApp::Instance().DisplayTextureStudio(result) ? 1 : 0;
}

QM_EXPORT void CloseTextureStudio() {
    CTextureStudioApp::Instance().CloseTextureStudio();
}

QM_EXPORT DWORD OpenRIMTexturePath(char* name, char* path, DWORD size[2], void** bitmap) {
    CTextureStudioApp& app = CTextureStudioApp::Instance();
    app.InitInstance();
    CRimBrowserDlg dialog(app.ResourceRoot(), nullptr);
    if (!dialog.DoModal())
        return 0;
    const RESOURCENODE* node = dialog.GetCurrentNode();
    ArchiveTextureInfo info;
    CDibBitmap* picture = LoadArchiveTexture(node, app.GameFolder(), app.Packwell(), &info);
    if (!picture)
        return 0;
    CopyBounded(name, node->szName);
    CopyBounded(path, BuildNodePath(node));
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
