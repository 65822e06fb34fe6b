// The game folder (GetZorFolder) and the archive index (GetFFLArchiveName). Paths the game
// itself wrote (its install path, the index's archive names) follow the game's rule ("\" and
// any letter case); paths callers hand to Packwell's file entry points are Linux paths.

#include <cstring>
#include <packwell/ErrorStore.h>
#include <packwell/FolderBrowser.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <packwell/UiHook.h>
#include <platform/DebugOutput.h>
#include <platform/GamePaths.h>
#include <platform/Profile.h>
#include <platform/Registry.h>
#include <platform/RegularFile.h>
#include <sstream>
#include <vector>

namespace packwell {

namespace {

constexpr const char* kSection = "ZorFolder";
constexpr const char* kEntry = "Current";
// The archive index lists a few hundred names; anything near this is not an index.
constexpr std::uint64_t kMaxIndexFileBytes = 16ull * 1024 * 1024;

platform::Profile libraryProfile() {
    return platform::Profile(PackwellApp::kRegistryKey, PackwellApp::kProfileName);
}

// Hands a folder to the caller: 1 when it fits the buffer, else 0 with error 106 and the length
// needed. *size is the length with the terminator either way.
DWORD handOut(const std::string& folder, char* buffer, DWORD* size) {
    const DWORD needed = static_cast<DWORD>(folder.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        setLastError(kErrorBufferTooSmall);
        return 0;
    }
    std::memcpy(buffer, folder.c_str(), needed);
    *size = needed;
    return 1;
}

// The installer's record of the game folder; false when the game key is missing.
bool installedPath(std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PACKWELL_GAME_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, bytes = 0;
    path.clear();
    if (RegQueryValueExA(key, PACKWELL_GAME_PATH_VALUE, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
        std::vector<char> text(bytes + 1, '\0');
        if (RegQueryValueExA(key, PACKWELL_GAME_PATH_VALUE, nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &bytes) == ERROR_SUCCESS)
            path = text.data();
    }
    RegCloseKey(key);
    return true;
}

bool holdsGame(const std::string& folder) {
    if (folder.empty())
        return false;
    // "<folder>\zor.exe", matched without regard to letter case.
    const auto resolved = platform::resolvePath(folder);
    return platform::findFile(resolved, "zor.exe").has_value();
}

} // namespace
} // namespace packwell

using namespace packwell;

QM_EXPORT DWORD GetZorFolder(char* buffer, DWORD* size) {
    if (!libraryReady())
        return 0;
    clearLastError();
    if (!size) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    try {
        const platform::Profile profile = libraryProfile();
        // The folder found or chosen before, read back from where it is stored. Whatever its
        // length: a folder deep in the file system is as good as any, and one ignored here would
        // bring the folder question back at every start.
        const std::string saved = profile.GetProfileString(kSection, kEntry, "");
        if (!saved.empty())
            return handOut(saved, buffer, size);

        std::string path;
        if (!installedPath(path)) {
            setLastError(kErrorNotInstalled);
            if (buffer && *size)
                buffer[0] = '\0';
            // No installer records the game on this system: a caller that hands over a buffer
            // gets the folder question, as for an installation without its executable. A
            // caller that only asks for the length is not asked anything.
            if (!buffer || *size == 0)
                return 0;
        } else {
            if (!buffer || *size == 0 || *size < path.size() + 1) {
                *size = static_cast<DWORD>(path.size() + 1);
                setLastError(kErrorBufferTooSmall);
                return 0;
            }
            if (holdsGame(path)) {
                profile.WriteProfileString(kSection, kEntry, path.c_str());
                return handOut(path, buffer, size);
            }
        }

        CFolderBrowser browser("Please select your current Zor Folder:", BIF_RETURNONLYFSDIRS);
        const std::string chosen = browser.Browse() == IDOK ? browser.GetPath() : std::string();
        if (chosen.empty()) {
            clearLastError();
            showMessage("Zor is not installed in the right path !", "Packwell");
            return 0;
        }
        // The choice is kept even when the caller's buffer is too small for it, so that asking
        // again with the length reported finds it without a second question.
        profile.WriteProfileString(kSection, kEntry, chosen.c_str());
        return handOut(chosen, buffer, size);
    } catch (const std::exception&) {
        setLastError(kErrorNotInstalled);
        return 0;
    }
}

QM_EXPORT char* GetFFLArchiveName(const char* keyPath) {
    if (!libraryReady())
        return nullptr;
    if (!keyPath || !*keyPath)
        return nullptr;
    try {
        DWORD size = 0;
        GetZorFolder(nullptr, &size);
        if (size == 0)
            return nullptr;
        std::vector<char> folderText(size + 1, '\0');
        if (!GetZorFolder(folderText.data(), &size))
            return nullptr;
        const auto folder = platform::resolvePath(folderText.data());
        const auto index = platform::findFile(folder, "fastfile\\ffinfo.txt");
        if (!index)
            return nullptr;
        // The index is read whole, as a regular file only and within a bound: a FIFO or a
        // device in its place is no index.
        std::string text;
        if (!platform::readRegularFile(*index, text, kMaxIndexFileBytes))
            return nullptr;
        std::istringstream in(text);

        std::string line, archive;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A line without ";" names no archive: it never matches, and the search goes on.
            const auto semicolon = line.find(';');
            if (semicolon == std::string::npos ||
                !platform::equalIgnoringCase(std::string_view(line).substr(0, semicolon), keyPath))
                continue;
            archive = line.substr(semicolon + 1);
            break;
        }
        if (archive.empty())
            return nullptr;
        // The name comes from a file: it must name something inside the "fastfile" folder.
        const auto fastfile = platform::findFolder(folder, "fastfile");
        const auto confined = platform::confinePath(fastfile ? *fastfile : folder / "fastfile", archive);
        if (!confined) {
            platform::outputDebugString("Packwell: archive index entry refused: " + confined.message() +
                                        "\n");
            return nullptr;
        }
        return duplicateString(archive.data(), archive.size());
    } catch (const std::exception&) {
        return nullptr;
    }
}
