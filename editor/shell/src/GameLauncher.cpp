/*
 * Builds the launch of the game from a folder. An empty folder, or one where zor.exe is not found,
 * gives nullopt and a message in error if one is given.
 */
#include <platform/GamePaths.h>
#include <shell/GameLauncher.h>

namespace shell {

std::optional<platform::ProcessLaunch> BuildGameLaunch(const std::string& gameFolder,
                                                       const std::string& moduleName, std::string* error) {
    if (gameFolder.empty()) {
        if (error)
            *error = "No game folder is set.";
        return std::nullopt;
    }
    const auto folder = platform::resolvePath(gameFolder);
    const auto program = platform::findFile(folder, "zor.exe");
    if (!program) {
        if (error)
            *error = "The game folder " + gameFolder + " holds no Zor.exe.";
        return std::nullopt;
    }
    platform::ProcessLaunch launch;
    launch.program = program->string();
    // Fixed debug arguments, then the module name.
    launch.arguments = {"-debug", "-lampxc", "-n", moduleName};
    // The working folder is the string as given, not the resolved path.
    launch.workingFolder = gameFolder;
    return launch;
}

} // namespace shell
