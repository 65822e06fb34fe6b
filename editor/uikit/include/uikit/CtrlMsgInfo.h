#pragma once

// The report an in-place editor sends its owner with the registered message "ipc_CtrlMsg"
// (wParam 0, lParam the record's address).

#include <cstdint>
#include <platform/WinUser.h>

class QWidget;

namespace uikit {

inline constexpr UINT CTRLMSG_KEY = 1;       // value: the virtual key (Escape 27, Return 13)
inline constexpr UINT CTRLMSG_BUTTON = 2;    // value: the button's control id
inline constexpr UINT CTRLMSG_FOCUSLOST = 3; // value: the handle of the window taking the focus

inline constexpr UINT VK_RETURN_KEY = 13;
inline constexpr UINT VK_ESCAPE_KEY = 27;

struct CTRLMSGINFO {
    HWND hwndSource = nullptr; // none in a button report
    UINT nCode = 0;
    std::uintptr_t nValue = 0; // wide enough for a window handle
    int x = 0, y = 0;          // screen position of the event that caused it
};

// The registered number of "ipc_CtrlMsg" (the same in every window of the program).
UINT CtrlMsgId();

// Sends a report to the owner: the source's handle (none when source is null), the code and
// value, and the cursor's screen position. Returns the owner's answer.
LRESULT SendCtrlMsg(QWidget* owner, QWidget* source, UINT code, std::uintptr_t value);

// Sends CTRLMSG_FOCUSLOST with the handle of the widget now holding the focus (0 when none has it),
// as an in-place editor does when it loses the focus. Returns the owner's answer.
LRESULT SendFocusLostMsg(QWidget* owner, QWidget* source);

} // namespace uikit
