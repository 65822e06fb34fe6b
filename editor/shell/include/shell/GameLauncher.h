#pragma once

// Starting the game on the current level: the game's executable found in the game folder
// (its name matched without regard to case), the level's module name as one argument of
// its own, the game folder as the working folder. Never through a shell, so a module name
// with blanks or quotes stays one argument.

#include <optional>
#include <platform/ChildProcess.h>
#include <string>

namespace shell {

// The launch for the game folder and module name; nothing (with *error saying why) when the
// folder holds no "zor.exe" in any letter case.
std::optional<platform::ProcessLaunch>
BuildGameLaunch(const std::string& gameFolder, const std::string& moduleName, std::string* error = nullptr);

} // namespace shell
