// The entry points the editor binds by name at start-up.

#include <cstring>
#include <modulekit/SceneViewCtrl.h>
#include <platform/PlatformApi.h>
#include <platform/WindowMessages.h>
#include <skinwright/TextureStudioApp.h>

using MODULESTATUSCALLBACK = void (*)(const char* text);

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

// Runs the "Open RIM File" browser (see CTextureStudioApp::OpenRIMTexturePath).
QM_EXPORT DWORD OpenRIMTexturePath(char* name, char* path, DWORD size[2], void** bitmap) {
    return CTextureStudioApp::Instance().OpenRIMTexturePath(name, path, size, bitmap);
}
