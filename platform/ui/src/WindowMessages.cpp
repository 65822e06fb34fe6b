/*
 * Emulates Windows window handles, messages and timers on top of Qt objects. hwndFromObject gives
 * out made-up handles from a process-wide table that maps objects and handles both ways, and
 * objectFromHwnd turns a handle back into its object, or null once that object is destroyed.
 * setMessageHandler hangs one MessageFilter child on an object so that WindowMessageEvent events
 * reaching it are answered by the handler. PostMessageA queues such an event, while SendMessageA
 * delivers it at once and returns the handler's result. SetTimer and KillTimer keep QTimers keyed
 * by handle and id, and each timeout sends WM_TIMER through the same path.
 */
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <platform/GamePaths.h>
#include <platform/WindowMessages.h>
#include <vector>

namespace platform::ui {

namespace {

// byHandle holds a QPointer, so looking up a handle whose object has died yields null instead of a
// dangling pointer. next is the value of the next handle to give out.
struct HandleTable {
    std::map<QObject*, HWND> byObject;
    std::map<HWND, QPointer<QObject>> byHandle;
    std::uintptr_t next = 0x10000;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

// Delivers messages to the handler set for the object it watches.
class MessageFilter : public QObject {
public:
    MessageFilter(QObject* target, MessageHandler handler) : QObject(target), m_handler(std::move(handler)) {}
    void setHandler(MessageHandler handler) { m_handler = std::move(handler); }

protected:
    // Only the custom message type sent to its own parent is answered. The handler's result is
    // stored in the event so SendMessageA can return it, and returning true stops further
    // delivery. Other events, or any event when no handler is set, pass through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == WindowMessageEvent::eventType() && watched == parent() && m_handler) {
            auto* message = static_cast<WindowMessageEvent*>(event);
            message->result = m_handler(message->message, message->wParam, message->lParam);
            message->handled = true;
            return true;
        }
        return false;
    }

private:
    MessageHandler m_handler;
};

} // namespace

QEvent::Type WindowMessageEvent::eventType() {
    // registerEventType runs once, on the first call, so every WindowMessageEvent shares one type
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND hwndFromObject(QObject* object) {
    if (!object)
        return nullptr;
    auto& t = table();
    auto it = t.byObject.find(object);
    // The known handle is reused only while its byHandle QPointer still points at an object;
    // otherwise the object gets a fresh handle.
    if (it != t.byObject.end() && t.byHandle[it->second])
        return it->second;
    // Handles count up and are never given out twice, so a handle kept past its object's
    // end can never name a new one.
    const HWND handle = reinterpret_cast<HWND>(t.next);
    // Handles start at 0x10000 and step by 0x10, so the first three objects get 0x10000, 0x10010
    // and 0x10020.
    t.next += 0x10;
    t.byObject[object] = handle;
    t.byHandle[handle] = object;
    // When the object is destroyed both entries are erased, and after that objectFromHwnd finds
    // nothing for the old handle.
    QObject::connect(object, &QObject::destroyed, [object, handle] {
        auto& tt = table();
        tt.byObject.erase(object);
        tt.byHandle.erase(handle);
    });
    return handle;
}

QObject* objectFromHwnd(HWND window) {
    if (!window)
        return nullptr;
    auto& t = table();
    auto it = t.byHandle.find(window);
    return it == t.byHandle.end() ? nullptr : it->second.data();
}

QWidget* widgetFromHwnd(HWND window) {
    return qobject_cast<QWidget*>(objectFromHwnd(window));
}

// Any live object with a handle counts, whether or not it is a widget.
bool IsWindow(HWND window) {
    return objectFromHwnd(window) != nullptr;
}

HWND setMessageHandler(QObject* object, MessageHandler handler) {
    if (!object)
        return nullptr;
    // The filter class has no meta-object of its own, so it is told apart from the object's
    // other children by its C++ type.
    MessageFilter* existing = nullptr;
    // An existing filter is reused, so calling this again replaces the handler instead of stacking
    // a second filter.
    for (QObject* child : object->children())
        if ((existing = dynamic_cast<MessageFilter*>(child)))
            break;
    if (existing) {
        existing->setHandler(std::move(handler));
    } else {
        // The filter is a child of the object, so it is deleted with it. Installing it as the
        // object's own event filter lets eventFilter see every event sent to the object.
        auto* filter = new MessageFilter(object, std::move(handler));
        object->installEventFilter(filter);
    }
    return hwndFromObject(object);
}

HWND applicationHandle() {
    return hwndFromObject(QCoreApplication::instance());
}

} // namespace platform::ui

using namespace platform::ui;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QObject* target = objectFromHwnd(window);
    if (!target)
        return FALSE;
    // Qt takes ownership of the posted event and delivers it later from the event loop. TRUE only
    // means the handle was known, not that any handler ran.
    QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QObject* target = objectFromHwnd(window);
    if (!target)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result;
}

namespace {
// Timers are named by their handle and id; each QTimer lives under its target object.
std::map<std::pair<HWND, UINT_PTR>, QPointer<QTimer>>& timers() {
    static std::map<std::pair<HWND, UINT_PTR>, QPointer<QTimer>> t;
    return t;
}
} // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, void*) {
    QObject* target = objectFromHwnd(window);
    if (!target || id == 0)
        return 0;
    // operator[] creates an empty entry for a new pair. An entry whose QTimer has already been
    // deleted with its target is also null and gets a new timer.
    QPointer<QTimer>& timer = timers()[{window, id}];
    if (!timer) {
        timer = new QTimer(target);
        // The target is the context object, so the connection ends when the target dies. Each
        // timeout sends WM_TIMER at once, with the id as wParam.
        QObject::connect(timer.data(), &QTimer::timeout, target,
                         [window, id] { SendMessageA(window, WM_TIMER, id, 0); });
    }
    // Calling SetTimer again for the same handle and id restarts the existing timer with the new
    // interval. The interval is capped at 0x7FFFFFFF because QTimer takes an int.
    timer->start(static_cast<int>(std::min<UINT>(elapseMs, 0x7FFFFFFF)));
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto& t = timers();
    auto it = t.find({window, id});
    if (it == t.end())
        return FALSE;
    // An entry whose timer already died with its object is still erased, but the call reports
    // FALSE.
    const bool live = !it->second.isNull();
    if (live)
        delete it->second.data();
    t.erase(it);
    return live ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    if (QCoreApplication::instance())
        PostMessageA(applicationHandle(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

UINT RegisterWindowMessageA(const char* name) {
    if (!name || !*name)
        return 0;
    static std::vector<std::string> names;
    // Names are compared by their caseFoldKey, so names that fold to the same key share one id.
    const std::string key = platform::caseFoldKey(name);
    auto it = std::find(names.begin(), names.end(), key);
    if (it == names.end()) {
        // At most 0x4000 distinct names are kept, and any further new name gets 0.
        if (names.size() >= 0x4000)
            return 0;
        names.push_back(key);
        it = names.end() - 1;
    }
    // The id is WM_REGISTERED_FIRST plus the name's registration order, so the third distinct name
    // gets WM_REGISTERED_FIRST + 2. The list is a function static, so an id stays the same for the
    // rest of the process.
    return WM_REGISTERED_FIRST + static_cast<UINT>(it - names.begin());
}
