#include <cstring>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <platform/RegularFile.h>
#include <scene/TextureImages.h>
#include <set>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

// The progress text grows by one dot every third line; after this many it starts over, so a
// long index never makes the splash text grow without end.
constexpr std::size_t kMaxProgressDots = 20;
constexpr const char* kProgressText = "Loading Skinwright.";

void SetName(RESOURCENODE& node, const std::string& name) {
    const std::size_t length = std::min(name.size(), kResourceNameSize - 1);
    std::memcpy(node.szName, name.data(), length);
    node.szName[length] = '\0';
}

// A new node linked after `last` (NULL: as the parent's first child).
RESOURCENODE* LinkNewChild(RESOURCENODE* parent, RESOURCENODE* last, const std::string& name, bool file) {
    auto* node = new RESOURCENODE;
    SetName(*node, name);
    node->bFile = file ? 1 : 0;
    node->pParent = parent;
    node->dwDepth = parent->dwDepth + 1;
    if (last) {
        last->pNext = node;
        node->pPrev = last;
    } else {
        parent->pChild = node;
    }
    return node;
}

RESOURCENODE* AppendChild(RESOURCENODE* parent, const std::string& name, bool file) {
    RESOURCENODE* last = parent->pChild;
    while (last && last->pNext)
        last = last->pNext;
    return LinkNewChild(parent, last, name, file);
}

std::vector<std::string> SplitParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string Trimmed(std::string text) {
    while (!text.empty() &&
           (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

// The archive file of a name read from the index: inside the game's "fastfile" folder only.
std::string ArchivePath(const std::string& gameFolder, const std::string& archiveName) {
    const auto fastfile = platform::findFolder(gameFolder, "fastfile");
    if (!fastfile)
        return {};
    const platform::ConfinedPath confined = platform::confinePath(*fastfile, archiveName);
    return confined ? confined.path().string() : std::string();
}

HFFL OpenArchive(const PackwellBinding& packwell, const std::string& path) {
    if (path.empty() || !packwell.CreateFFLFile)
        return nullptr;
    HFFL archive = packwell.CreateFFLFile(path.c_str(), TRUE);
    return archive == INVALID_HFFL ? nullptr : archive;
}

// The key a node is found by: its name as the node holds it (the first 259 characters, up to a
// zero byte), ASCII letters folded.
std::string NodeKey(std::string_view name) {
    name = name.substr(0, std::min(name.size(), kResourceNameSize - 1));
    return platform::caseFoldKey(name.substr(0, name.find('\0')));
}

std::string AfterLastSeparator(const std::string& name) {
    const auto cut = name.find_last_of("\\/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

RESOURCENODE* AddResourceFolder(RESOURCENODE* parent, const std::string& name) {
    if (!parent)
        return nullptr;
    const std::string key = NodeKey(name);
    for (RESOURCENODE* child = parent->pChild; child; child = child->pNext)
        if (NodeKey(child->szName) == key)
            return child;
    return AppendChild(parent, name, false);
}

RESOURCENODE* AddResourceFile(RESOURCENODE* parent, const std::string& name) {
    return parent ? AppendChild(parent, name, true) : nullptr;
}

void FreeResourceTree(RESOURCENODE* node) {
    // Without recursion: the depth of the tree comes from the index. Each node's children are
    // spliced in before its following siblings, then the node is freed.
    while (node) {
        RESOURCENODE* next = node->pNext;
        if (RESOURCENODE* child = node->pChild) {
            RESOURCENODE* last = child;
            while (last->pNext)
                last = last->pNext;
            last->pNext = next;
            next = child;
        }
        delete node;
        node = next;
    }
}

void FreeResourceChildren(RESOURCENODE& root) {
    FreeResourceTree(root.pChild);
    root.pChild = nullptr;
}

std::string BuildNodePath(const RESOURCENODE* node) {
    std::string path;
    for (; node && node->pParent; node = node->pParent)
        path = path.empty() ? std::string(node->szName) : std::string(node->szName) + "\\" + path;
    return path;
}

namespace {

// Builds the tree in time linear in the index: each folder knows its last child and its
// children by folded name, instead of a walk along the siblings for every node added (a
// 100,000-line index held the splash for minutes). The tree itself is the one
// AddResourceFolder and AddResourceFile would build, line for line.
class IndexBuilder {
public:
    explicit IndexBuilder(ResourceIndexReport& report) : m_report(report) {}

    // Whether another node may be made; counts it as made.
    bool Room() {
        if (m_nodes >= kMaxResourceIndexNodes) {
            m_report.truncated = true;
            return false;
        }
        ++m_nodes;
        return true;
    }

    RESOURCENODE* Folder(RESOURCENODE* parent, const std::string& name) {
        Index(parent);
        const auto it = m_byName.find(Key{parent, NodeKey(name)});
        if (it != m_byName.end())
            return it->second;
        return Room() ? Append(parent, name, false) : nullptr;
    }

    RESOURCENODE* File(RESOURCENODE* parent, const std::string& name) {
        Index(parent);
        return Room() ? Append(parent, name, true) : nullptr;
    }

private:
    struct Key {
        const RESOURCENODE* parent;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string>()(key.name) ^ (std::hash<const void*>()(key.parent) * 31);
        }
    };

    // A folder the builder meets for the first time may hold children already (a tree filled
    // before): they are learnt once.
    void Index(RESOURCENODE* folder) {
        if (!m_indexed.insert(folder).second)
            return;
        for (RESOURCENODE* child = folder->pChild; child; child = child->pNext) {
            m_last[folder] = child;
            m_byName.try_emplace(Key{folder, NodeKey(child->szName)}, child);
        }
    }

    RESOURCENODE* Append(RESOURCENODE* parent, const std::string& name, bool file) {
        RESOURCENODE*& last = m_last[parent];
        RESOURCENODE* node = LinkNewChild(parent, last, name, file);
        last = node;
        // The first child of a name is the one a folder of that name is found as.
        m_byName.try_emplace(Key{parent, NodeKey(node->szName)}, node);
        m_indexed.insert(node); // it has no children yet
        return node;
    }

    ResourceIndexReport& m_report;
    std::size_t m_nodes = 0;
    std::unordered_map<const RESOURCENODE*, RESOURCENODE*> m_last;
    std::unordered_set<const RESOURCENODE*> m_indexed;
    std::unordered_map<Key, RESOURCENODE*, KeyHash> m_byName;
};

} // namespace

ResourceIndexReport BuildResourceIndexFrom(std::istream& index, RESOURCENODE& root,
                                           const std::string& gameFolder, const PackwellBinding& packwell,
                                           const std::function<void(const char*)>& status) {
    ResourceIndexReport report;
    std::string progress = kProgressText;
    auto tell = [&] {
        report.lastProgress = progress;
        if (status)
            status(progress.c_str());
    };
    tell();
    IndexBuilder builder(report);
    // The "fastfile" folder is looked up once (and read once for names in another letter case),
    // each archive's entries are read once, and a line that repeats a folder and archive already
    // listed adds nothing more.
    const platform::PathLookupBatch lookups;
    std::optional<std::filesystem::path> fastfile;
    bool lookedForFastfile = false;
    std::unordered_map<std::string, std::vector<std::string>> entriesOf; // by archive path
    std::set<std::pair<const RESOURCENODE*, std::string>> listed;
    std::string line;
    while (std::getline(index, line)) {
        ++report.lines;
        if (report.lines % 3 == 0) {
            if (progress.size() >= std::strlen(kProgressText) + kMaxProgressDots)
                progress = kProgressText;
            progress += '.';
            tell();
        }
        const auto semicolon = line.find(';');
        const std::string folderPath =
            semicolon == std::string::npos ? std::string() : Trimmed(line.substr(0, semicolon));
        const std::string archiveName =
            semicolon == std::string::npos ? std::string() : Trimmed(line.substr(semicolon + 1));
        const std::vector<std::string> parts = SplitParts(folderPath);
        // A line without ";" (or without a folder or an archive) names nothing to list; nor
        // does one nested deeper than any game folder path can be.
        if (parts.empty() || archiveName.empty() || parts.size() > kMaxResourceFolderDepth) {
            ++report.skippedLines;
            continue;
        }
        RESOURCENODE* folder = &root;
        for (const std::string& part : parts)
            if (folder)
                folder = builder.Folder(folder, part);
        if (!folder || !packwell.HasArchives())
            continue;
        if (!lookedForFastfile) {
            lookedForFastfile = true;
            fastfile = platform::findFolder(gameFolder, "fastfile");
        }
        if (!fastfile)
            continue;
        const platform::ConfinedPath confined = platform::confinePath(*fastfile, archiveName);
        if (!confined)
            continue;
        const std::string archivePath = confined.path().string();
        if (!listed.emplace(folder, archivePath).second)
            continue;
        auto [entries, fresh] = entriesOf.try_emplace(archivePath);
        if (fresh) {
            HFFL archive = OpenArchive(packwell, archivePath);
            if (archive) {
                FFLPOSITION position = packwell.GetFirstFFLFileInfoPosition(archive);
                while (position && entries->second.size() < kMaxResourceIndexNodes) {
                    FFLFILEINFO info{};
                    if (!packwell.GetNextFFLFileInfo(&position, &info) || !info.pszName)
                        break;
                    entries->second.push_back(AfterLastSeparator(info.pszName));
                }
                packwell.CloseFFLFile(archive);
            }
        }
        for (const std::string& name : entries->second) {
            if (!builder.File(folder, name))
                break;
            ++report.files;
        }
    }
    return report;
}

ResourceIndexReport BuildResourceIndex(RESOURCENODE& root, const std::string& gameFolder,
                                       const PackwellBinding& packwell,
                                       const std::function<void(const char*)>& status) {
    const auto indexPath =
        gameFolder.empty() ? std::nullopt : platform::findFile(gameFolder, "fastfile\\ffinfo.txt");
    // Only a regular file of at most 16 MB: a FIFO or a device never holds the splash.
    std::string text;
    platform::FileReadResult read;
    if (indexPath)
        read = platform::readRegularFile(*indexPath, text, kMaxResourceIndexBytes);
    if (!indexPath || !read) {
        ResourceIndexReport report;
        if (indexPath)
            report.failure = read.describe(*indexPath);
        report.lastProgress = kProgressText;
        if (status)
            status(kProgressText);
        return report;
    }
    std::istringstream index(std::move(text));
    return BuildResourceIndexFrom(index, root, gameFolder, packwell, status);
}

namespace {

// Packwell's last error in its own words ("Invalid RIM Item (error 1010)"), read at once after
// the call it is about.
std::string PackwellProblem(const PackwellBinding& packwell) {
    PACKWELLERRORINFO error{};
    if (!packwell.GetLastErrorInfo || !packwell.GetLastErrorInfo(&error))
        return "the picture cannot be decoded";
    const std::string text(error.szText, strnlen(error.szText, sizeof error.szText));
    const std::string code = std::to_string(error.dwCode);
    return text.empty() ? "error " + code : text + " (error " + code + ")";
}

} // namespace

CDibBitmap* DecodeRimImage(const void* data, std::size_t size, const PackwellBinding& packwell,
                           ArchiveTextureInfo* info, std::uint32_t* transparentColour) {
    if (!data || !size || size > 0xFFFFFFFFu || !packwell.HasImages())
        return nullptr;
    RIMFILEINFO rimInfo{};
    rimInfo.dwSize = sizeof rimInfo;
    HRIM handle = packwell.GetRIMFileInfo(data, DWORD(size), &rimInfo);
    // Data damaged part of the way gives what was read before the damage, with error 1009 set.
    PACKWELLERRORINFO parsed{};
    if (packwell.GetLastErrorInfo)
        packwell.GetLastErrorInfo(&parsed);
    std::string problem = parsed.dwCode ? PackwellProblem(packwell) : std::string();
    if (!handle || handle == INVALID_HRIM) {
        if (info)
            info->problem = problem.empty() ? "the data cannot be read" : problem;
        return nullptr;
    }
    if (info) {
        info->width = rimInfo.images[0].dwWidth;
        info->height = rimInfo.images[0].dwHeight;
        info->images = rimInfo.dwImages;
        info->planes = rimInfo.images[0].dwPlanes;
        info->colours = rimInfo.images[0].dwColors;
        info->masked = rimInfo.images[0].bMasked;
    }
    if (transparentColour)
        *transparentColour = rimInfo.images[0].dwTransparentColor;
    HRIMBITMAP rim = nullptr;
    DWORD capacity = sizeof rim;
    const DWORD decoded = packwell.DecompressRIM(handle, 1, RIM_GET_BITMAP, &rim, &capacity);
    if (!decoded)
        problem += (problem.empty() ? "" : "; ") + PackwellProblem(packwell);
    packwell.CloseRIMHandle(handle);
    if (info)
        info->problem = problem;
    if (!decoded || !rim)
        return nullptr;
    CDibBitmap* bitmap = CopyRimBitmap(*rim);
    packwell.ReleaseMemory(rim);
    return bitmap;
}

CDibBitmap* LoadArchiveTexture(const RESOURCENODE* node, const std::string& gameFolder,
                               const PackwellBinding& packwell, ArchiveTextureInfo* info) {
    if (!node || !node->bFile || !packwell.GetFFLArchiveName || !packwell.GetFirstFFLFilePosition ||
        !packwell.GetNextFFLFile || !packwell.CloseFFLFile)
        return nullptr;
    const std::string path = BuildNodePath(node);
    const auto cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        return nullptr;
    char* archiveName = packwell.GetFFLArchiveName(path.substr(0, cut).c_str());
    if (!archiveName)
        return nullptr;
    const std::string archivePath = ArchivePath(gameFolder, archiveName);
    if (packwell.ReleaseMemory)
        packwell.ReleaseMemory(archiveName);
    HFFL archive = OpenArchive(packwell, archivePath);
    if (!archive)
        return nullptr;
    CDibBitmap* bitmap = nullptr;
    FFLPOSITION position = packwell.GetFirstFFLFilePosition(archive);
    while (position) {
        FFLFILE file{};
        if (!packwell.GetNextFFLFile(&position, &file) || !file.pszName)
            break;
        if (platform::equalIgnoringCase(file.pszName, path)) {
            bitmap = DecodeRimImage(file.pData, file.dwSize, packwell, info);
            break;
        }
    }
    packwell.CloseFFLFile(archive);
    return bitmap;
}
