#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <platform/DebugOutput.h>
#include <shell/GuardedApplication.h>
#include <stdexcept>
#include <vector>

namespace {

// An object whose handling of one event throws what the test chooses.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> raise) : m_raise(std::move(raise)) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++m_seen;
            m_raise();
        }
        return QObject::event(e);
    }
    int m_seen = 0;

private:
    std::function<void()> m_raise;
};

} // namespace

// A standard-library exception thrown inside an event handler stops at that event: it is
// reported with its text, and the program's event loop carries on.
TEST(GuardedApplicationTest, StandardExceptionsInEventsAreReportedAndStopped) {
    ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()));
    const struct {
        const char* name;
        std::function<void()> raise;
        const char* shown;
    } cases[] = {
        {"runtime_error", [] { throw std::runtime_error("broken level"); }, "broken level"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "bad_alloc"},
        {"out_of_range", [] { (void)std::vector<int>().at(3); }, "vector"},
        {"filesystem_error", [] { (void)std::filesystem::file_size("/nonexistent/quillmere/level.rif"); },
         "cannot get file size"},
        {"control characters", [] { throw std::runtime_error("a\x1b[2Jb"); }, "a\\x1b[2Jb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Thrower target(c.raise);
        platform::DebugCapture capture;
        QEvent event(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
        EXPECT_EQ(target.m_seen, 1);
        EXPECT_NE(capture.text().find("an error stopped the handling of event"), std::string::npos)
            << capture.text();
        EXPECT_NE(capture.text().find(c.shown), std::string::npos) << capture.text();
    }
    // The loop goes on: a posted event after the failures is still delivered.
    Thrower quiet([] {});
    QCoreApplication::postEvent(&quiet, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.m_seen, 1);
}

TEST(GuardedApplicationTest, WorkWithoutExceptionsRunsAsIs) {
    platform::DebugCapture capture;
    int runs = 0;
    EXPECT_TRUE(GuardedApplication::runGuarded([&] { ++runs; }, "test"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(GuardedApplication::runGuarded([] { throw std::length_error("too long"); }, "test"));
    EXPECT_NE(capture.text().find("test: too long"), std::string::npos);
}
