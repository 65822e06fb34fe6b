#pragma once

// Window handles and window messages on Qt objects. A handle (HWND) names a live QObject and
// is never reused; a stale or made-up handle is refused, never dereferenced. Messages carry
// the system's own numbers (WM_USER + n, WM_COMMAND, registered messages) in one custom
// event type: PostMessage queues them in order, SendMessage delivers at once and returns the
// handler's result.

#include <QEvent>
#include <functional>
#include <platform/WinUser.h>
#include <string>

class QObject;
class QWidget;

namespace platform::ui {

class QM_UI_API WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam) {}
    static QEvent::Type eventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool handled = false;
};

// The handle of `object` (made on first request; it dies with the object).
QM_UI_API HWND hwndFromObject(QObject* object);
// The live object of a handle, or nullptr for NULL, unknown and dead handles.
QM_UI_API QObject* objectFromHwnd(HWND window);
QM_UI_API QWidget* widgetFromHwnd(HWND window);
QM_UI_API bool IsWindow(HWND window);

// The message handler of an object: called for every message sent or posted to its handle.
// Returns the handle. A later registration replaces the earlier one.
using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
QM_UI_API HWND setMessageHandler(QObject* object, MessageHandler handler);

// The application object's handle, where PostQuitMessage goes and what the message loop
// watches.
QM_UI_API HWND applicationHandle();

} // namespace platform::ui

// FALSE for an invalid handle; otherwise the message is queued behind the ones before it.
QM_UI_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivered before returning; 0 for an invalid handle or a message nobody handled.
QM_UI_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window timer: every `elapseMs` the object's handler gets WM_TIMER with the id as wParam,
// until KillTimer or the object's end. Setting an id again restarts it. Returns the id, 0
// for an invalid handle or id 0.
QM_UI_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, void* unusedCallback);
QM_UI_API BOOL KillTimer(HWND window, UINT_PTR id);
// Ends the running message loop (platform::ui::MessageLoop) with this exit code.
QM_UI_API void PostQuitMessage(int exitCode);
// The same number for the same name (compared without regard to case) for the life of the
// process, from 0xC000 up; 0 for an empty name.
QM_UI_API UINT RegisterWindowMessageA(const char* name);
