#include <filesystem>
#include <shell/ToolLauncher.h>

namespace shell {

std::string ToolCommandTarget(const std::string& command) {
    const auto first = command.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::string target = command.substr(first, command.find_last_not_of(" \t") - first + 1);
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
        target = target.substr(1, target.size() - 2);
    return target;
}

platform::ShellResult StartTool(const ToolRecord& tool, const std::vector<std::string>& argv) {
    const std::string target = ToolCommandTarget(tool.command);
    if (target.empty())
        return {false, platform::SE_ERR_FNF, "The tool \"" + tool.name + "\" has no command."};
    // A bare program name is looked up on PATH, as the desktop's own launcher would; a file of
    // that name in the current folder comes first, as it would for the shell's open action.
    std::error_code ec;
    if (target.find('/') == std::string::npos && !std::filesystem::exists(target, ec)) {
        const std::string onPath = platform::findProgramOnPath(target);
        if (!onPath.empty())
            return platform::shellExecute(onPath, argv, tool.folder);
    }
    return platform::shellExecute(target, argv, tool.folder);
}

} // namespace shell
