// The shell's tests run with the offscreen platform, a registry of their own in memory and
// the recording Direct3D backend unless a test asks for another.

#include <cstdlib>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/WindowsFonts.h>
#include <shell/GuardedApplication.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::RegistryStore::useMemory();
    GuardedApplication app(argc, argv); // as the program has it, so its guard is tested too
    platform::ui::installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
