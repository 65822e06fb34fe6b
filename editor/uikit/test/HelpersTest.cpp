/*
 * Checks the rectangle helpers against Qt's own geometry for a child widget, a top-level widget
 * and the desktop (nullptr). Then checks the window class registry's rules for first registration,
 * duplicates, empty names and unknown names. The registry lasts for the whole process, so these
 * tests pick names that no earlier run has used.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <uikit/ClientRectHelper.h>
#include <uikit/WindowClassRegistry.h>
#include <uikit/WindowRectHelper.h>

using namespace uikit;

TEST(RectHelpers, ClientAndWindowRectangles) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    QWidget top;
    top.setGeometry(40, 50, 300, 200);
    QWidget child(&top);
    child.setGeometry(7, 9, 30, 20);
    top.show();

    // Each helper converts to a QRect. Client rects start at 0,0 and have the widget's size,
    // window rects are in screen coordinates, and nullptr stands for the primary screen.
    struct Case {
        const char* name;
        QRect got, want;
    } cases[] = {
        {"client of a child", CClientRectHelper(&child), QRect(0, 0, 30, 20)},
        {"client of a window", CClientRectHelper(&top), QRect(0, 0, 300, 200)},
        {"client of the desktop", CClientRectHelper(nullptr), QRect(QPoint(0, 0), screen.size())},
        {"window rect of a child, in screen coordinates", CWindowRectHelper(&child),
         QRect(top.mapToGlobal(QPoint(7, 9)), QSize(30, 20))},
        {"window rect of a window", CWindowRectHelper(&top), top.frameGeometry()},
        {"window rect of the desktop", CWindowRectHelper(nullptr), screen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(WindowClassRegistry, RegistersOnceAndKeepsTheFirstStyle) {
    // The registry lives as long as the process: a fresh name for each run of the test.
    static int run = 0;
    // ++run gives a new suffix each time gtest repeats the test within one process.
    const std::string name = "uikit-test-class-" + std::to_string(++run);
    EXPECT_FALSE(WindowClassRegistry::IsRegistered(name));
    EXPECT_TRUE(WindowClassRegistry::Register(name, 0x1220));
    // A second Register of the same name returns false and leaves the first style, 0x1220, in
    // place.
    EXPECT_FALSE(WindowClassRegistry::Register(name, 0x0001));
    EXPECT_EQ(WindowClassRegistry::ClassStyle(name), 0x1220u);
    // Empty names are refused and never become registered; an unknown name's style reads 0.
    EXPECT_FALSE(WindowClassRegistry::Register("", 1));
    EXPECT_FALSE(WindowClassRegistry::IsRegistered(""));
    EXPECT_EQ(WindowClassRegistry::ClassStyle("never-registered"), 0u);
}

TEST(WindowClassRegistry, TheEditorsClassesWithTheirStyles) {
    // The first call's result is not checked because another test may already have registered the
    // class; a repeated call must return false.
    WindowClassRegistry::RegisterAnimatedBitmapClass();
    EXPECT_FALSE(WindowClassRegistry::RegisterAnimatedBitmapClass()); // a second start-up call
    struct Case {
        const char* name;
        UINT style;
    } cases[] = {{"qxanimatedbitmapctrl", 0x1220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(WindowClassRegistry::IsRegistered(c.name));
        EXPECT_EQ(WindowClassRegistry::ClassStyle(c.name), c.style);
    }
}
