/*
 * Checks that shell::BuildGameLaunch, given a game folder and a module name, finds the game's
 * executable in that folder and builds a launch from it: the program path, a fixed argument list
 * ending in the module name, and the folder as the working folder. Each test makes its own folder
 * under the system's temporary directory, named with the process id, writes a small file there
 * under the executable's name, and removes the folder at the end. A folder without that file, or
 * an empty folder name, gives no launch and a non-empty error.
 */
#include "DeepPath.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <shell/GameLauncher.h>
#include <unistd.h>

TEST(GameLauncherTest, ModuleNameIsOneArgumentAndTheFolderIsTheWorkingFolder) {
    const auto dir = std::filesystem::temp_directory_path() / ("qm-game-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ZOR.EXE") << "MZ";
    struct Case {
        const char* module;
    } cases[] = {{"Hangar"}, {"two words"}, {"x; rm -rf / \"$(id)\""}, {"-n other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        std::string error;
        const auto launch = shell::BuildGameLaunch(dir.string(), c.module, &error);
        ASSERT_TRUE(launch) << error;
        EXPECT_EQ(std::filesystem::path(launch->program).filename(), "ZOR.EXE");
        EXPECT_EQ(launch->arguments, (std::vector<std::string>{"-debug", "-lampxc", "-n", c.module}));
        EXPECT_EQ(launch->workingFolder, dir.string());
    }
    std::filesystem::remove_all(dir);
}

TEST(GameLauncherTest, AFolderWithoutTheGameSaysWhy) {
    const auto dir = std::filesystem::temp_directory_path() / ("qm-nogame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The empty string stands for no game folder given at all.
    for (const std::string& folder : {dir.string(), std::string()}) {
        std::string error;
        EXPECT_FALSE(shell::BuildGameLaunch(folder, "Hangar", &error));
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove_all(dir);
}

// Start Zor from a game folder deep in the file system (600 and 3000 bytes): the game is found
// and started in that folder.
TEST(GameLauncherTest, AGameFolderOfAnyLengthStartsTheGame) {
    const auto base = std::filesystem::temp_directory_path() / ("qm-deep-game-" + std::to_string(::getpid()));
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::filesystem::path deep =
            testsupport::DeepPath((base / std::to_string(bytes)).string(), bytes);
        std::filesystem::create_directories(deep);
        // Spelled differently from the first test, and the program path is expected to name the
        // file as written here.
        std::ofstream(deep / "Zor.exe") << "MZ";
        std::string error;
        const auto launch = shell::BuildGameLaunch(deep.string(), "Hangar", &error);
        ASSERT_TRUE(launch) << error;
        EXPECT_EQ(launch->program, (deep / "Zor.exe").string());
        EXPECT_EQ(launch->workingFolder, deep.string());
    }
    std::filesystem::remove_all(base);
}
