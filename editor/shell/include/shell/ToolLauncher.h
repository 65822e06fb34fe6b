#pragma once

// Starting an external tool: its command names a program (a path, or a name found on PATH; a
// Windows program runs through wine), or a document or URL, which the desktop opens. The
// program gets the argv as it is, in the tool's folder; nothing passes through a shell.

#include <platform/ShellExecute.h>
#include <shell/ToolStore.h>
#include <string>
#include <vector>

namespace shell {

// The command as the program or document to start: blanks around it and one pair of double
// quotes around the whole (as Windows users write paths with blanks) are dropped.
std::string ToolCommandTarget(const std::string& command);

// Starts `tool` with `argv` after its program; not waited for. A failure says why.
platform::ShellResult StartTool(const ToolRecord& tool, const std::vector<std::string>& argv);

} // namespace shell
