#pragma once

#include <string>
#include <vector>

namespace shell {

// The editor's command line, read before any window system is opened, so --help, --version and a
// usage error need no display.
//
// Words are bytes, as file names are: a folder named in Latin-1 reaches the program as named,
// byte for byte. Paths the user gives are taken from the folder the program was started in
// (start-up later enters the program's own folder), so they mean what they mean in the shell.
struct CommandLine {
    enum class Outcome { Run, Help, Version, UsageError };
    Outcome outcome = Outcome::Run;
    // A usage error, as text to show: bytes that are not UTF-8 appear as U+FFFD.
    std::string error;
    // --script and --script-log, absolute; empty when not given.
    std::string script, scriptLog;
    // For the application object: the start-up switches and the words that are not options as
    // given, the game-folder switches with an absolute folder.
    std::vector<std::string> appArgs;
    // The whole command line for Qt's own reading of its options (the program name first), with
    // the style sheet's file absolute.
    std::vector<std::string> qtArgs;
};

// `words` are the program's arguments, the program name first.
CommandLine ParseCommandLine(const std::vector<std::string>& words, const std::string& startFolder);

// `path` taken from `startFolder` into `anchored`. When the start folder is not known (it was
// removed while the shell stood in it) a relative path names nothing the user can have meant, and
// taken from a start folder deeper than the system's path limit it cannot be opened: false, with
// `error` saying so and giving the system's reason.
bool AnchorUserPath(const std::string& startFolder, const std::string& path, std::string& anchored,
                    std::string& error);

// `bytes` as text can show it: what is not UTF-8 becomes U+FFFD. For messages only; a path
// that is used or stored keeps its bytes.
std::string DisplayText(const std::string& bytes);

} // namespace shell
