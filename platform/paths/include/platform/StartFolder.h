#pragma once

#include <platform/PlatformApi.h>
#include <string>

// The folder a program was started in. Paths a user gives (on the command line, in the
// environment, in a script) mean what they mean in the user's shell: relative ones are taken
// from this folder, even once the program has entered a folder of its own. File names are bytes
// here: nothing is decoded or re-encoded on the way.

namespace platform {

// The current folder when this is first called, as the kernel knows it (the shell's $PWD when
// that is an absolute name of the same folder, so a folder reached through a link keeps the
// user's name for it; "." or "../x" say nothing the kernel's name does not). A program that
// changes its current folder calls this before it does. Empty when the current folder cannot be
// found (it was removed, say); startFolderError() then tells why.
QM_PLATFORM_API const std::string& startFolder();
// The errno value that kept startFolder() from finding the folder; 0 when it was found.
QM_PLATFORM_API int startFolderError();

// The current folder now, named as startFolder() names it, with `pwd` standing for $PWD (null:
// none). Empty with `error` set to the errno value when it cannot be found.
QM_PLATFORM_API std::string findCurrentFolder(const char* pwd, int& error);

// `path` joined to `folder` when it is relative; an absolute or empty path, or an empty
// `folder`, gives `path` as it is. Nothing else changes ("./", "../" and names beginning with
// "-" stay as written, for the file system to resolve as it resolves any path).
QM_PLATFORM_API std::string anchorPath(const std::string& folder, const std::string& path);

// anchorPath(startFolder(), path).
QM_PLATFORM_API std::string fromStartFolder(const std::string& path);

} // namespace platform
