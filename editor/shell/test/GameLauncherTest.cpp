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
    for (const std::string& folder : {dir.string(), std::string()}) {
        std::string error;
        EXPECT_FALSE(shell::BuildGameLaunch(folder, "Hangar", &error));
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove_all(dir);
}
