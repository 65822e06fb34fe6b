#pragma once

#include <filesystem>
#include <optional>
#include <platform/PlatformApi.h>
#include <string>
#include <string_view>
#include <utility>

// Paths of the game folder as the system writes them: "\" between the parts, any letter case
// ("GRAPHICS\Wall.RIM" for the file graphics/wall.rim). On Linux "\" becomes "/" and every part
// is matched against what exists on disk without regard to ASCII letter case.
//
// Names that come out of files (texture names in a level, entry names in an archive, the keys and
// archive names of the archive index) go through confinePath, never through plain joining: such a
// name may only ever reach a place inside the folder it is meant to live in.

namespace platform {

// How a path written Windows-style is anchored. "\" and "/" count alike.
enum class PathKind {
    Relative,      // "graphics\wall.rim", "wall.rim"
    Rooted,        // "\x", "/x": the root of the current drive, the root folder on Linux
    DriveAbsolute, // "C:\x", "C:/x"
    DriveRelative, // "C:x", "C:": relative to the current folder of drive C
    Unc,           // "\\server\share\x", "//server/share", "\\?\C:\x", "\\.\device"
};

QM_PLATFORM_API PathKind classifyPath(std::string_view path);
// True for every kind that names a place of its own (rooted, drive-absolute, UNC).
QM_PLATFORM_API bool isAbsolutePath(std::string_view path);

// Every "\" turned into "/"; nothing else changes.
QM_PLATFORM_API std::string toNativeSeparators(std::string_view path);

// ASCII case folding only: bytes outside A-Z and a-z are compared as they are, whatever the
// user's locale says (a Latin-1 locale would make 0xDC and 0xFC one, a Turkish one "I" and "i"
// two). Names from the game's files (textures, archive entries, folders) are compared so.
QM_PLATFORM_API bool equalIgnoringCase(std::string_view a, std::string_view b);
// Orders as the keys below do.
QM_PLATFORM_API bool lessIgnoringCase(std::string_view a, std::string_view b);
// The key of that comparison: A-Z as a-z, every other byte as it is.
QM_PLATFORM_API std::string caseFoldKey(std::string_view text);
// a-z as A-Z, every other byte as it is.
QM_PLATFORM_API std::string asciiUpperCase(std::string_view text);

// Resolves `path` (written with "\" or "/") below `base` part by part: each part becomes the
// entry of that folder whose name matches it without regard to letter case. An exact match wins;
// among several that differ only in case the byte-wise smallest name is taken. From the first
// part that matches nothing on, the rest is kept as written, so the result can be used to create
// the file. Empty and "." parts are dropped; ".." is kept and means the folder above. A rooted
// `path` ("/x", "\x") is resolved from the root folder instead of `base`; a drive or UNC path
// has no counterpart here and comes back with its separators converted only. Never fails.
// For trusted paths only (settings, the program's own names): a name read from a file goes
// through confinePath. Work that looks up many names holds a PathLookupBatch
// (platform/PathLookupBatch.h), so that each folder is read at most once for all of them.
QM_PLATFORM_API std::filesystem::path resolvePath(const std::filesystem::path& base, std::string_view path);
// The same for a whole path: rooted paths from the root folder, relative ones from the current
// folder (the result then stays relative).
QM_PLATFORM_API std::filesystem::path resolvePath(std::string_view path);

// The existing regular file (or folder) `name` below `folder`, matched as resolvePath does;
// symbolic links are followed. Empty when there is none.
QM_PLATFORM_API std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder,
                                                              std::string_view name);
QM_PLATFORM_API std::optional<std::filesystem::path> findFolder(const std::filesystem::path& folder,
                                                                std::string_view name);

// Why confinePath refused a name.
enum class PathRefusal {
    None,          // accepted
    Empty,         // nothing left once separators and "." parts are dropped
    NulByte,       // a zero byte inside the name
    Absolute,      // rooted, drive ("C:\x", "C:x") or UNC
    ParentStep,    // a ".." part
    OutsideFolder, // a part of it leads, through symbolic links, out of the folder
    LinkLoop,      // too many symbolic links on the way (a loop)
};

// A short English description of a refusal ("" for None).
QM_PLATFORM_API const char* refusalText(PathRefusal refusal);

// The outcome of confinePath: the path inside the folder, or why there is none.
class ConfinedPath {
public:
    static ConfinedPath accepted(std::filesystem::path path) {
        ConfinedPath result;
        result.m_path = std::move(path);
        return result;
    }
    static ConfinedPath refused(PathRefusal refusal, std::string message) {
        ConfinedPath result;
        result.m_refusal = refusal;
        result.m_message = std::move(message);
        return result;
    }

    bool ok() const { return m_refusal == PathRefusal::None; }
    explicit operator bool() const { return ok(); }
    // The resolved path (the folder as given, then the matched parts); empty when refused.
    const std::filesystem::path& path() const { return m_path; }
    PathRefusal refusal() const { return m_refusal; }
    // For a refusal: what was refused and why, with the name's unprintable bytes escaped.
    const std::string& message() const { return m_message; }

private:
    ConfinedPath() = default;

    std::filesystem::path m_path;
    PathRefusal m_refusal = PathRefusal::None;
    std::string m_message;
};

// Resolves a name read from a file below `folder` (a trusted folder, used as given; its own
// symbolic links are fine) as resolvePath does, and accepts it only when it stays inside:
// empty names, zero bytes, absolute and drive names, ".." parts, and names any part of which
// leads out of the folder through a symbolic link (a linked file, a linked folder on the way, a
// dangling link whose target lies outside) are refused. Empty and "." parts and repeated or
// trailing separators are dropped. Links that stay inside the folder are followed.
// Such a name is game text (Windows-1252 bytes, platform/GameText.h): a part that its bytes do
// not find is looked for under its UTF-8 spelling too, which is how a game folder copied from
// Windows names it on Linux ("Cr\xfcte.rim" finds "Cr\xc3\xbcte.rim"). The bytes win when
// both exist; a part found under neither is kept as the bytes.
QM_PLATFORM_API ConfinedPath confinePath(const std::filesystem::path& folder, std::string_view name);

// Text helpers on paths written with either separator. They only look at the text.
// "graphics\walls\brick.rim" -> "brick.rim"
QM_PLATFORM_API std::string_view fileNamePart(std::string_view path);
// "graphics\walls\brick.rim" -> "graphics\walls"; "" when there is no separator; "\" for "\x".
QM_PLATFORM_API std::string_view folderPart(std::string_view path);
// The file name from its last "." on, the dot included ("brick.rim" -> ".rim"); "" when the
// file name has no "." (a "." in a folder name does not count).
QM_PLATFORM_API std::string_view extensionPart(std::string_view path);
// The file name without its extension ("graphics\brick.rim" -> "brick").
QM_PLATFORM_API std::string_view stemPart(std::string_view path);
// The path with its extension replaced by `extension` (with or without its leading "."); an
// empty `extension` removes it. "a\b.rim", ".bmp" -> "a\b.bmp"; "a\b", "rim" -> "a\b.rim".
QM_PLATFORM_API std::string replaceExtension(std::string_view path, std::string_view extension);
// `folder` and `name` joined with one "/" between them (none added when the folder is empty or
// already ends with a separator), with every "\" of both turned into "/". Plain text joining:
// a name read from a file goes through confinePath instead.
QM_PLATFORM_API std::string joinPath(std::string_view folder, std::string_view name);

} // namespace platform
