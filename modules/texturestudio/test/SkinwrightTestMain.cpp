// Skinwright's tests: offscreen widgets, a registry of their own, and a demo game folder
// written for the run, registered as the game folder so Packwell finds its archive index.

#include "SkinwrightTestSupport.h"

#include <DemoGame.h>
#include <QApplication>
#include <QTemporaryDir>
#include <bindings/ModuleBinder.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
std::string g_gameFolder;
}

const std::string& TestGameFolder() {
    return g_gameFolder;
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir registry;
    setenv("QUILLMERE_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QTemporaryDir game;
    g_gameFolder = game.path().toStdString() + "/Zor Game";
    demo::Options options;
    options.registerFolder = true;
    demo::writeDemoGame(g_gameFolder, options);
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "Treeloom and Packwell must lie beside the tests\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
