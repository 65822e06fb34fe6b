#include <QCoreApplication>
#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <platform/PooledThreads.h>
#include <string>
#include <system_error>
#include <thread>

namespace platform::ui {

namespace {

// Qt names its pool threads so; the system keeps the first fifteen characters, all of it.
constexpr const char* kPooledThreadName = "Thread (pooled)";

} // namespace

int threadCountNamed(const char* wanted) {
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == wanted)
            ++count;
    }
    return count;
}

int pooledThreadCount() {
    return threadCountNamed(kPooledThreadName);
}

bool finishQtServiceThreads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (threadCountNamed("QXcbEventQueue") + threadCountNamed("QDBusConnection") > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool finishPooledThreads() {
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->waitForDone(); // ends and deletes the idle threads too
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pooledThreadCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace platform::ui

namespace {

void finishPooledThreadsAtExit() {
    platform::ui::finishPooledThreads();
}

// Post routines run first in the application object's destructor, before Qt stops the pool
// itself without waiting for its threads to end.
void registerExitRoutine() {
    qAddPostRoutine(finishPooledThreadsAtExit);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerExitRoutine)
