#pragma once

#include <QApplication>
#include <functional>

// The program's application object. An exception from the standard library (a bad_alloc, a
// filesystem_error, an out_of_range...) thrown while an event is handled must not unwind
// through Qt's event loop, which cannot carry it and ends the program: it is stopped at the
// event, reported on the debug output, and the editor goes on with the next event.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `work`; a standard-library exception it throws is reported with `where` and
    // swallowed. False when one was.
    static bool runGuarded(const std::function<void()>& work, const char* where);
};
