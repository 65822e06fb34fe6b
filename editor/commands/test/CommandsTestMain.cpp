// The command tests need an application (for their dialogs); the offscreen platform keeps them independent of
// any display, and the in-memory registry keeps them away from the user's settings.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::RegistryStore::useMemory();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
