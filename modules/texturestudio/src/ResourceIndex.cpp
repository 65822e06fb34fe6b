#include <cstring>
#include <fstream>
#include <platform/GamePaths.h>
#include <scene/TextureImages.h>
#include <skinwright/ResourceIndex.h>
#include <strings.h>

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

RESOURCENODE* AppendChild(RESOURCENODE* parent, const std::string& name, bool file) {
    auto* node = new RESOURCENODE;
    SetName(*node, name);
    node->bFile = file ? 1 : 0;
    node->pParent = parent;
    node->dwDepth = parent->dwDepth + 1;
    RESOURCENODE* last = parent->pChild;
    while (last && last->pNext)
        last = last->pNext;
    if (last) {
        last->pNext = node;
        node->pPrev = last;
    } else {
        parent->pChild = node;
    }
    return node;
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

std::string AfterLastSeparator(const std::string& name) {
    const auto cut = name.find_last_of("\\/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

RESOURCENODE* AddResourceFolder(RESOURCENODE* parent, const std::string& name) {
    if (!parent)
        return nullptr;
    for (RESOURCENODE* child = parent->pChild; child; child = child->pNext)
        if (strncasecmp(child->szName, name.c_str(), kResourceNameSize - 1) == 0)
            return child;
    return AppendChild(parent, name, false);
}

RESOURCENODE* AddResourceFile(RESOURCENODE* parent, const std::string& name) {
    return parent ? AppendChild(parent, name, true) : nullptr;
}

void FreeResourceTree(RESOURCENODE* node) {
    // Siblings iteratively, children recursively: the depth of the folder tree is small while
    // a folder may hold thousands of files.
    while (node) {
        RESOURCENODE* next = node->pNext;
        FreeResourceTree(node->pChild);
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
        // A line without ";" (or without a folder or an archive) names nothing to list.
        if (parts.empty() || archiveName.empty()) {
            ++report.skippedLines;
            continue;
        }
        RESOURCENODE* folder = &root;
        for (const std::string& part : parts)
            folder = AddResourceFolder(folder, part);
        if (!packwell.HasArchives())
            continue;
        HFFL archive = OpenArchive(packwell, ArchivePath(gameFolder, archiveName));
        if (!archive)
            continue;
        FFLPOSITION position = packwell.GetFirstFFLFileInfoPosition(archive);
        while (position) {
            FFLFILEINFO info{};
            if (!packwell.GetNextFFLFileInfo(&position, &info) || !info.pszName)
                break;
            AddResourceFile(folder, AfterLastSeparator(info.pszName));
            ++report.files;
        }
        packwell.CloseFFLFile(archive);
    }
    return report;
}

ResourceIndexReport BuildResourceIndex(RESOURCENODE& root, const std::string& gameFolder,
                                       const PackwellBinding& packwell,
                                       const std::function<void(const char*)>& status) {
    const auto indexPath =
        gameFolder.empty() ? std::nullopt : platform::findFile(gameFolder, "fastfile\\ffinfo.txt");
    std::ifstream index;
    if (indexPath)
        index.open(*indexPath);
    if (!index) {
        ResourceIndexReport report;
        report.lastProgress = kProgressText;
        if (status)
            status(kProgressText);
        return report;
    }
    return BuildResourceIndexFrom(index, root, gameFolder, packwell, status);
}

CDibBitmap* DecodeRimImage(const void* data, std::size_t size, const PackwellBinding& packwell,
                           ArchiveTextureInfo* info, std::uint32_t* transparentColour) {
    if (!data || !size || size > 0xFFFFFFFFu || !packwell.HasImages())
        return nullptr;
    RIMFILEINFO rimInfo{};
    rimInfo.dwSize = sizeof rimInfo;
    HRIM handle = packwell.GetRIMFileInfo(data, DWORD(size), &rimInfo);
    if (!handle || handle == INVALID_HRIM)
        return nullptr;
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
    packwell.CloseRIMHandle(handle);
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
        if (strcasecmp(file.pszName, path.c_str()) == 0) {
            bitmap = DecodeRimImage(file.pData, file.dwSize, packwell, info);
            break;
        }
    }
    packwell.CloseFFLFile(archive);
    return bitmap;
}
