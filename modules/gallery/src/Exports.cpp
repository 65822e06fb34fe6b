// Vitrine's five entry points, bound by the editor at start-up.

#include <QPointer>
#include <platform/PlatformApi.h>
#include <platform/WindowMessages.h>
#include <vitrine/ObjectGalleryDlg.h>

using MODULESTATUSCALLBACK = void (*)(const char* text);

namespace {
// The function-local static is shared by every entry point. QPointer turns null if the parent
// widget is destroyed.
QPointer<QWidget>& storedParent() {
    static QPointer<QWidget> parent;
    return parent;
}
} // namespace

QM_EXPORT BOOL Initialize(MODULESTATUSCALLBACK callback) {
    if (callback)
        callback("Initializing Object Gallery...");
    return TRUE;
}

QM_EXPORT BOOL RegisterControls() {
    return TRUE;
}

QM_EXPORT BOOL OpenObjectGallery(HWND parent) {
    // The parent is only stored here, and DisplayObjectGallery uses it later.
    storedParent() = platform::ui::widgetFromHwnd(parent);
    return TRUE;
}

QM_EXPORT BOOL DisplayObjectGallery(POLYSET* set, DWORD* value) {
    if (value)
        *value = 0;
    // Without an earlier OpenObjectGallery, or after CloseObjectGallery, this passes a null
    // parent.
    CObjectGalleryDlg dialog(set, storedParent().data());
    return dialog.DoModal() ? TRUE : FALSE;
}

QM_EXPORT BOOL CloseObjectGallery(DWORD) {
    // Later displays get no parent until OpenObjectGallery runs again.
    storedParent() = nullptr;
    return TRUE;
}
