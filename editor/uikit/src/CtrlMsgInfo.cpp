/*
 * Sends control notices to an owner window as a registered window message. Each notice carries a
 * CTRLMSGINFO record with the source control's handle, a code, a value and the cursor's screen
 * position. A focus-lost notice uses the widget that now has focus as its value.
 */
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>

namespace uikit {

UINT CtrlMsgId() {
    // The message is registered on the first call, and every later call returns that cached id.
    static const UINT id = RegisterWindowMessageA("ipc_CtrlMsg");
    return id;
}

LRESULT SendCtrlMsg(QWidget* owner, QWidget* source, UINT code, std::uintptr_t value) {
    CTRLMSGINFO info;
    info.hwndSource = source ? platform::ui::hwndFromObject(source) : nullptr;
    info.nCode = code;
    info.nValue = value;
    const QPoint at = QCursor::pos();
    info.x = at.x();
    info.y = at.y();
    // The record lives on this stack frame, so the receiver may read it through lParam only during
    // this call.
    return SendMessageA(platform::ui::hwndFromObject(owner), CtrlMsgId(), 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT SendFocusLostMsg(QWidget* owner, QWidget* source) {
    QWidget* next = QApplication::focusWidget();
    // The value is 0 when no widget has focus.
    const auto value = next ? reinterpret_cast<std::uintptr_t>(platform::ui::hwndFromObject(next)) : 0;
    return SendCtrlMsg(owner, source, CTRLMSG_FOCUSLOST, value);
}

} // namespace uikit
