#include <QCursor>
#include <QWidget>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>

namespace uikit {

UINT CtrlMsgId() {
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
    return SendMessageA(platform::ui::hwndFromObject(owner), CtrlMsgId(), 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace uikit
