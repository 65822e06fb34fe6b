#include "FolderEntries.h"

#include <algorithm>
#include <platform/GamePaths.h>
#include <platform/GameText.h>
#include <platform/PathLookupBatch.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Linux gives up on a lookup after 40 links; a name from a file gets no more than that in all.
constexpr int kMaxLinks = 40;
// Names in refusal messages are cut here: a hostile file can hold a name of any length.
constexpr std::size_t kMaxShownName = 200;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The parts of a path written with either separator, without empty and "." parts.
std::vector<std::string> splitParts(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

// The parts of a Linux path ("\" is an ordinary character there), in reverse order, so that a
// link's target can be pushed in front of what is left to walk.
void pushNativePartsReversed(const std::string& path, std::vector<std::string>& stack) {
    std::size_t end = path.size();
    while (end > 0) {
        std::size_t start = path.rfind('/', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        if (end > start)
            stack.emplace_back(path, start, end - start);
        end = start == 0 ? 0 : start - 1;
    }
}

bool existsNoFollow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The entry of `folder` that `part` names: the exact name when it exists, else the byte-wise
// smallest name that differs from it only in ASCII letter case.
//
// A name read from a game file is Windows-1252 text (`ü` is the one byte 0xFC), while a game
// folder copied from Windows onto Linux spells its names in UTF-8 (0xC3 0xBC). With
// `gameText`, a part that the level's bytes do not find (exactly or without regard to letter
// case) is looked for once more under its UTF-8 spelling, exactly and then without regard to
// letter case: the bytes always win.
//
// Only the other spellings read the folder; within a PathLookupBatch each folder is read once,
// and a folder read is asked no more.
std::optional<std::string> matchEntry(const fs::path& folder, const std::string& part,
                                      bool gameText = false) {
    PathLookupBatch* batch = PathLookupBatch::current();
    const auto holds = [&](const std::string& name) {
        if (batch)
            if (const std::optional<bool> known = batch->holdsExactly(folder, name))
                return *known;
        return existsNoFollow(folder / name);
    };
    if (holds(part))
        return part;
    std::string spelled;
    if (gameText) {
        spelled = gameTextToUtf8(part);
        if (spelled == part)
            spelled.clear(); // plain ASCII: there is no other spelling
    }
    detail::EntryMatches matches;
    if (batch) {
        matches.name = batch->smallestMatch(folder, part);
        if (!matches.name && !spelled.empty())
            matches.spelled = batch->smallestMatch(folder, spelled);
    } else {
        matches = detail::smallestMatches(folder, part, spelled);
    }
    if (matches.name || spelled.empty())
        return matches.name;
    if (holds(spelled))
        return spelled;
    return matches.spelled;
}

enum class Walk { Done, Loop };

// Where an absolute path really leads: every symbolic link on the way is replaced by its
// target, "." and ".." are applied to the real folders. Parts from the first missing one on
// are applied as text, so a dangling link and a file still to be created get a place too.
Walk physicalPath(const fs::path& absolute, int& links, fs::path& result) {
    std::vector<std::string> todo;
    pushNativePartsReversed(absolute.native(), todo);
    fs::path current = "/";
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        fs::path next = current / part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(next, ec))) {
            if (++links > kMaxLinks)
                return Walk::Loop;
            const fs::path target = fs::read_symlink(next, ec);
            if (ec) {
                // Replaced under our feet or unreadable: where it leads is unknown, which a
                // caller treats as a loop rather than guess.
                return Walk::Loop;
            }
            if (target.is_absolute())
                current = "/";
            pushNativePartsReversed(target.native(), todo);
            continue;
        }
        current = std::move(next);
    }
    result = std::move(current);
    return Walk::Done;
}

// Both paths absolute and free of ".", ".." and links (as physicalPath makes them).
bool isInside(const fs::path& path, const fs::path& root) {
    const std::string& p = path.native();
    const std::string& r = root.native();
    if (r == "/")
        return true;
    return p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/');
}

std::string printable(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMaxShownName; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMaxShownName)
        out += "...";
    return out;
}

ConfinedPath refuse(PathRefusal refusal, std::string_view name, const fs::path& folder) {
    return ConfinedPath::refused(refusal, "The name \"" + printable(name) + "\" " + refusalText(refusal) +
                                              " (folder \"" + folder.native() + "\")");
}

} // namespace

PathKind classifyPath(std::string_view path) {
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return PathKind::Unc;
    if (!path.empty() && isSeparator(path[0]))
        return PathKind::Rooted;
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':')
        return path.size() >= 3 && isSeparator(path[2]) ? PathKind::DriveAbsolute : PathKind::DriveRelative;
    return PathKind::Relative;
}

bool isAbsolutePath(std::string_view path) {
    const PathKind kind = classifyPath(path);
    return kind == PathKind::Rooted || kind == PathKind::DriveAbsolute || kind == PathKind::Unc;
}

std::string toNativeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(foldAscii(x)) < static_cast<unsigned char>(foldAscii(y));
    });
}

std::string caseFoldKey(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        c = foldAscii(c);
    return key;
}

std::string asciiUpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

fs::path resolvePath(const fs::path& base, std::string_view path) {
    const PathKind kind = classifyPath(path);
    if (kind != PathKind::Relative && kind != PathKind::Rooted)
        return fs::path(toNativeSeparators(path));
    fs::path current = kind == PathKind::Rooted ? fs::path("/") : base;
    bool missing = false;
    for (const std::string& part : splitParts(path)) {
        if (!missing && part != "..") {
            if (auto match = matchEntry(current, part)) {
                current /= *match;
                continue;
            }
            missing = true;
        }
        current /= part;
    }
    return current;
}

fs::path resolvePath(std::string_view path) {
    return resolvePath(fs::path(), path);
}

std::optional<fs::path> findFile(const fs::path& folder, std::string_view name) {
    if (classifyPath(name) != PathKind::Relative)
        return std::nullopt;
    fs::path path = resolvePath(folder, name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::optional<fs::path> findFolder(const fs::path& folder, std::string_view name) {
    if (classifyPath(name) != PathKind::Relative)
        return std::nullopt;
    fs::path path = resolvePath(folder, name);
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return std::nullopt;
    return path;
}

const char* refusalText(PathRefusal refusal) {
    switch (refusal) {
    case PathRefusal::None:
        return "";
    case PathRefusal::Empty:
        return "names no file";
    case PathRefusal::NulByte:
        return "holds a zero byte";
    case PathRefusal::Absolute:
        return "is an absolute or drive path";
    case PathRefusal::ParentStep:
        return "holds a \"..\" part";
    case PathRefusal::OutsideFolder:
        return "leads out of its folder through a symbolic link";
    case PathRefusal::LinkLoop:
        return "passes too many symbolic links";
    }
    return "is refused";
}

ConfinedPath confinePath(const fs::path& folder, std::string_view name) {
    if (name.empty())
        return refuse(PathRefusal::Empty, name, folder);
    if (name.find('\0') != std::string_view::npos)
        return refuse(PathRefusal::NulByte, name, folder);
    if (classifyPath(name) != PathKind::Relative)
        return refuse(PathRefusal::Absolute, name, folder);
    const std::vector<std::string> parts = splitParts(name);
    for (const std::string& part : parts) {
        if (part == "..")
            return refuse(PathRefusal::ParentStep, name, folder);
    }
    if (parts.empty())
        return refuse(PathRefusal::Empty, name, folder);

    // The folder itself is trusted, links and all: the name is measured against where it
    // really is.
    std::error_code ec;
    const fs::path absoluteFolder = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return refuse(PathRefusal::OutsideFolder, name, folder);
    int links = 0;
    fs::path root;
    if (physicalPath(absoluteFolder, links, root) != Walk::Done)
        return refuse(PathRefusal::LinkLoop, name, folder);

    fs::path logical = folder;
    fs::path physical = root;
    bool missing = false;
    for (const std::string& part : parts) {
        if (!missing) {
            if (auto match = matchEntry(physical, part, true)) {
                logical /= *match;
                fs::path next = physical / *match;
                if (fs::is_symlink(fs::symlink_status(next, ec))) {
                    fs::path target;
                    if (physicalPath(next, links, target) != Walk::Done)
                        return refuse(PathRefusal::LinkLoop, name, folder);
                    if (!isInside(target, root))
                        return refuse(PathRefusal::OutsideFolder, name, folder);
                    next = std::move(target);
                }
                physical = std::move(next);
                continue;
            }
            missing = true;
        }
        // Nothing of that name: the rest is a place still to be made, inside by construction.
        logical /= part;
        physical /= part;
    }
    return ConfinedPath::accepted(std::move(logical));
}

std::string_view fileNamePart(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folderPart(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view extensionPart(std::string_view path) {
    const std::string_view name = fileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view stemPart(std::string_view path) {
    const std::string_view name = fileNamePart(path);
    return name.substr(0, name.size() - extensionPart(name).size());
}

std::string replaceExtension(std::string_view path, std::string_view extension) {
    std::string out(path.substr(0, path.size() - extensionPart(path).size()));
    if (!extension.empty() && extension.front() != '.')
        out += '.';
    out += extension;
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out = toNativeSeparators(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += toNativeSeparators(name);
    return out;
}

} // namespace platform
