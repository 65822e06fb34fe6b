/*
 * Routes each event delivery through runGuarded, so a std::exception thrown while handling it is
 * logged with the event's type number and the event counts as unhandled.
 */
#include <QEvent>
#include <exception>
#include <platform/DebugOutput.h>
#include <shell/GuardedApplication.h>
#include <string>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // A null event is labelled "event 0".
    const std::string where = "event " + std::to_string(event ? int(event->type()) : 0);
    runGuarded([&] { handled = QApplication::notify(receiver, event); }, where.c_str());
    return handled;
}

bool GuardedApplication::runGuarded(const std::function<void()>& work, const char* where) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        platform::outputDebugString(std::string("Quillmere: an error stopped the handling of ") + where +
                                    ": " + platform::escapeControlCharacters(e.what()) + "\n");
    }
    return false;
}
