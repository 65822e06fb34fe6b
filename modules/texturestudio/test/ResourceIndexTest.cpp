/*
 * Tests the resource tree and the index that fills it from "folder;archive" lines. Folders are
 * found case-insensitively and shared, files are appended, and paths are joined with backslashes.
 * The builder reads each line, skips malformed ones and lists each archive's entries through the
 * Packwell binding. It also reports lines, files, skips, truncation and progress text. Further
 * tests decode the demo game's textures, bound the tree in nodes, depth, index size and file kind,
 * and report damaged texture data. The heaviest builds run inside RunsInLimitedChild with memory
 * and time caps, so a runaway build fails the test rather than the machine.
 */
#include "MadeLocale.h"
#include "DeepPath.h"
#include "LimitedChild.h"
#include "SkinwrightTestSupport.h"

#include <DemoGame.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <skinwright/ResourceIndex.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Frees the root's children on destruction, so nodes are released even when an ASSERT leaves a
// test early.
struct Tree {
    RESOURCENODE root;
    Tree() { std::strcpy(root.szName, "Zor Resources"); }
    ~Tree() { FreeResourceChildren(root); }
};

// Walks pChild, then pNext, keeping sibling order. A null folder gives an empty list, so a failed
// Child lookup can be chained into this.
std::vector<std::string> ChildNames(const RESOURCENODE* folder) {
    std::vector<std::string> names;
    for (const RESOURCENODE* child = folder ? folder->pChild : nullptr; child; child = child->pNext)
        names.emplace_back(child->szName);
    return names;
}

// Exact, case-sensitive match on the first such child. A null folder gives null, which lets
// lookups be nested.
const RESOURCENODE* Child(const RESOURCENODE* folder, const std::string& name) {
    for (const RESOURCENODE* child = folder ? folder->pChild : nullptr; child; child = child->pNext)
        if (name == child->szName)
            return child;
    return nullptr;
}

} // namespace

TEST(ResourceTree, FoldersAreSharedFilesAppendedAndPathsJoined) {
    Tree tree;
    RESOURCENODE* graphics = AddResourceFolder(&tree.root, "graphics");
    // The lookup folds case, so the uppercase spelling returns the folder already made.
    EXPECT_EQ(AddResourceFolder(&tree.root, "GRAPHICS"), graphics);
    RESOURCENODE* walls = AddResourceFolder(graphics, "walls");
    AddResourceFile(walls, "brick.rim");
    // Files are not shared: the second "brick.rim" becomes a sibling of its own.
    AddResourceFile(walls, "brick.rim");
    RESOURCENODE* last = AddResourceFile(walls, "stone.rim");
    EXPECT_EQ(ChildNames(walls), (std::vector<std::string>{"brick.rim", "brick.rim", "stone.rim"}));
    // Depth 3 counts graphics as 1, walls as 2 and the file as 3.
    EXPECT_EQ(last->dwDepth, 3u);
    EXPECT_EQ(last->bFile, 1);
    EXPECT_EQ(BuildNodePath(last), "graphics\\walls\\stone.rim");
    // The root adds no name of its own to any path.
    EXPECT_EQ(BuildNodePath(&tree.root), "");
    // A name longer than a node holds is cut, never written past the node.
    RESOURCENODE* longName = AddResourceFile(walls, std::string(400, 'x'));
    // kResourceNameSize - 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::strlen(longName->szName), kResourceNameSize - 1);
}

TEST(ResourceIndex, ListsEveryArchiveEntryOfTheIndex) {
    BoundPackwell packwell;
    ASSERT_TRUE(packwell.binding.HasArchives());
    // Of the six lines, only the one with no ';' and the one with an empty folder are skipped. The
    // missing archive and the one outside the fastfile folder still create their folders but add
    // no files. "Walls" with \r\n lands in the same "walls" folder.
    std::istringstream index("graphics\\walls;walls.ffl\n"
                             "this line names nothing\n"
                             "graphics\\Walls;floors.ffl\r\n"
                             ";orphan.ffl\n"
                             "graphics\\missing;nosuch.ffl\n"
                             "graphics\\glass;..\\..\\outside.ffl\n");
    Tree tree;
    std::vector<std::string> progress;
    const ResourceIndexReport report =
        BuildResourceIndexFrom(index, tree.root, TestGameFolder(), packwell.binding,
                               [&](const char* text) { progress.emplace_back(text); });
    EXPECT_EQ(report.lines, 6u);
    EXPECT_EQ(report.skippedLines, 2u);
    const RESOURCENODE* graphics = Child(&tree.root, "graphics");
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(ChildNames(graphics), (std::vector<std::string>{"walls", "missing", "glass"}));
    // Two lines with the same folder put both archives' files into it.
    EXPECT_EQ(ChildNames(Child(graphics, "walls")),
              (std::vector<std::string>{"brick.rim", "concrete.rim", "tiles.rim", "planks.rim"}));
    EXPECT_TRUE(ChildNames(Child(graphics, "missing")).empty());
    EXPECT_TRUE(ChildNames(Child(graphics, "glass")).empty()) << "an archive outside the fastfile folder";
    EXPECT_EQ(progress, (std::vector<std::string>{"Loading Skinwright.", "Loading Skinwright..",
                                                  "Loading Skinwright..."}));
}

TEST(ResourceIndex, ProgressDotsAreCountedAndBounded) {
    // A binding with no library behind it, so no archive is opened and only folders are built.
    PackwellBinding none;
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += "graphics\\a;a.ffl\n";
    std::istringstream ten(lines);
    Tree tree;
    // Ten lines give four dots.
    EXPECT_EQ(BuildResourceIndexFrom(ten, tree.root, "", none, {}).lastProgress, "Loading Skinwright....");
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "graphics\\a;a.ffl\n";
    std::istringstream long_index(many);
    std::size_t longest = 0;
    BuildResourceIndexFrom(long_index, tree.root, "", none,
                           [&](const char* text) { longest = std::max(longest, std::strlen(text)); });
    // Even 3000 lines stay within 20 characters past the single-dot text.
    EXPECT_LE(longest, std::strlen("Loading Skinwright.") + 20);
}

TEST(ResourceIndex, TheDemoGameIndexListsAndDecodesEveryTexture) {
    BoundPackwell packwell;
    Tree tree;
    const ResourceIndexReport report = BuildResourceIndex(tree.root, TestGameFolder(), packwell.binding, {});
    EXPECT_EQ(report.files, demo::demoTextures().size());
    const RESOURCENODE* graphics = Child(&tree.root, "graphics");
    ASSERT_NE(graphics, nullptr);
    for (const demo::TextureInfo& texture : demo::demoTextures()) {
        SCOPED_TRACE(texture.name);
        // Demo names look like "walls\brick.rim". The part before the first backslash is the
        // subfolder under graphics, and the rest is the file.
        const auto cut = texture.name.find('\\');
        const RESOURCENODE* node =
            Child(Child(graphics, texture.name.substr(0, cut)), texture.name.substr(cut + 1));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(BuildNodePath(node), "graphics\\" + texture.name);
        ArchiveTextureInfo info;
        std::unique_ptr<CDibBitmap> bitmap(
            LoadArchiveTexture(node, TestGameFolder(), packwell.binding, &info));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), texture.width);
        EXPECT_EQ(bitmap->Height(), texture.height);
        EXPECT_EQ(info.width, texture.width);
        EXPECT_EQ(info.height, texture.height);
        EXPECT_EQ(info.images, 1u);
        EXPECT_EQ(info.masked != 0, texture.transparent);
    }
    // A folder, a missing entry and no node give nothing.
    EXPECT_EQ(LoadArchiveTexture(graphics, TestGameFolder(), packwell.binding, nullptr), nullptr);
    // A file node added by hand that no archive holds.
    RESOURCENODE* stray = AddResourceFile(const_cast<RESOURCENODE*>(Child(graphics, "walls")), "nothere.rim");
    EXPECT_EQ(LoadArchiveTexture(stray, TestGameFolder(), packwell.binding, nullptr), nullptr);
    EXPECT_EQ(LoadArchiveTexture(nullptr, TestGameFolder(), packwell.binding, nullptr), nullptr);
}

// The same game deep in the file system (600 and 3000 bytes of folder path): its index and
// archives are found and read as anywhere else.
TEST(ResourceIndex, AGameFolderOfAnyLengthGivesTheSameIndex) {
    BoundPackwell packwell;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("skinwright-deep-" + std::to_string(::getpid()));
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::filesystem::path deep =
            testsupport::DeepPath((base / std::to_string(bytes)).string(), bytes);
        std::filesystem::create_directories(deep);
        std::filesystem::copy(TestGameFolder(), deep, std::filesystem::copy_options::recursive);
        Tree tree;
        // The copied tree must give the same file count, however long the folder path.
        const ResourceIndexReport report = BuildResourceIndex(tree.root, deep.string(), packwell.binding, {});
        EXPECT_EQ(report.files, demo::demoTextures().size());
        const demo::TextureInfo& texture = demo::demoTextures().front();
        const auto cut = texture.name.find('\\');
        const RESOURCENODE* node = Child(Child(Child(&tree.root, "graphics"), texture.name.substr(0, cut)),
                                         texture.name.substr(cut + 1));
        ASSERT_NE(node, nullptr);
        std::unique_ptr<CDibBitmap> bitmap(
            LoadArchiveTexture(node, deep.string(), packwell.binding, nullptr));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), texture.width);
    }
    // Removes both deep copies together, since they share base.
    std::filesystem::remove_all(base);
}

TEST(ResourceIndex, AMissingIndexOrLibraryLeavesTheTreeEmpty) {
    PackwellBinding none;
    Tree tree;
    // Even with the real index present, no library means no entries listed.
    EXPECT_EQ(BuildResourceIndex(tree.root, TestGameFolder(), none, {}).files, 0u);
    EXPECT_EQ(BuildResourceIndex(tree.root, "/nonexistent/folder", none, {}).lines, 0u);
    // Both inputs are rejected: data with no RIM form at all, and an IFF header whose body is
    // junk.
    EXPECT_EQ(DecodeRimImage("not a rim", 9, none, nullptr), nullptr);
    BoundPackwell packwell;
    EXPECT_EQ(DecodeRimImage("FORMxxxxILBMjunk", 16, packwell.binding, nullptr), nullptr);
}

namespace {

std::size_t CountChildren(const RESOURCENODE* folder) {
    std::size_t count = 0;
    for (const RESOURCENODE* child = folder ? folder->pChild : nullptr; child; child = child->pNext)
        ++count;
    return count;
}

} // namespace

// 100,000 folders in one folder: a walk of the siblings for every node added made this take
// minutes; the build is linear and well inside a minute of processor time under any sanitizer.
TEST(ResourceIndex, AHundredThousandLinesBuildInLinearTime) {
    // 100,000 distinct folders under one parent.
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += "graphics\\f" + std::to_string(i) + ";a.ffl\n";
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(512) << 20, 60, [&] {
        std::istringstream index(lines);
        Tree tree;
        PackwellBinding none;
        const ResourceIndexReport report = BuildResourceIndexFrom(index, tree.root, "", none, {});
        const RESOURCENODE* graphics = Child(&tree.root, "graphics");
        // Checks that insertion order is kept (f0 first) and that a case-folded lookup still
        // returns the same graphics folder.
        return report.lines == 100000 && CountChildren(graphics) == 100000 &&
               std::string(graphics->pChild->szName) == "f0" &&
               AddResourceFolder(&tree.root, "GRAPHICS") == graphics;
    }));
}

TEST(ResourceIndex, FoldersAreFoundAsAddResourceFolderFindsThem) {
    // Case folded, files and folders alike, the first of a name, names cut at 259 characters.
    std::istringstream index("a\\B;x.ffl\n"
                             "A\\b\\C;x.ffl\n"
                             "a\\" +
                             std::string(300, 'n') +
                             ";x.ffl\n"
                             "a\\" +
                             std::string(259, 'N') + "zzz;x.ffl\n");
    Tree tree;
    PackwellBinding none;
    BuildResourceIndexFrom(index, tree.root, "", none, {});
    const RESOURCENODE* a = Child(&tree.root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CountChildren(&tree.root), 1u);
    EXPECT_EQ(CountChildren(a), 2u);
    EXPECT_EQ(ChildNames(Child(a, "B")), (std::vector<std::string>{"C"}));
    // The builder goes on from a tree already filled the plain way.
    RESOURCENODE* extra = AddResourceFolder(&tree.root, "extra");
    std::istringstream more("EXTRA\\d;x.ffl\na\\e;x.ffl\n");
    BuildResourceIndexFrom(more, tree.root, "", none, {});
    EXPECT_EQ(CountChildren(&tree.root), 2u);
    EXPECT_EQ(ChildNames(extra), (std::vector<std::string>{"d"}));
    EXPECT_EQ(CountChildren(a), 3u);
}

TEST(ResourceIndex, AnArchiveNamedAgainForItsFolderIsListedOnce) {
    BoundPackwell packwell;
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += "graphics\\walls;walls.ffl\n";
    lines += "graphics\\copy;walls.ffl\n";
    std::istringstream index(lines);
    Tree tree;
    const ResourceIndexReport report =
        BuildResourceIndexFrom(index, tree.root, TestGameFolder(), packwell.binding, {});
    const RESOURCENODE* graphics = Child(&tree.root, "graphics");
    // The archive repeated 5000 times for one folder lists its two entries once.
    EXPECT_EQ(ChildNames(Child(graphics, "walls")), (std::vector<std::string>{"brick.rim", "concrete.rim"}));
    EXPECT_EQ(ChildNames(Child(graphics, "copy")), ChildNames(Child(graphics, "walls")));
    // Two entries each in walls and copy make 4.
    EXPECT_EQ(report.files, 4u);
}

TEST(ResourceIndex, TheTreeIsBoundedInNodesAndDepth) {
    // 16 MB of one-letter folders nested without end: refused per line past 130 folders, and the
    // whole tree stops at its node limit, within bounded memory, and frees without recursion.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "d\\";
    std::string wide;
    for (std::size_t i = 0; i <= kMaxResourceIndexNodes; ++i)
        wide += "w" + std::to_string(i) + ";x.ffl\n";
    std::istringstream index(deep + ";x.ffl\n" + wide);
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(512) << 20, 60, [&] {
        Tree tree;
        PackwellBinding none;
        const ResourceIndexReport report = BuildResourceIndexFrom(index, tree.root, "", none, {});
        // The 200-deep line is the only one skipped. The wide lines are one more than the node
        // limit, so the build reports truncation with exactly the limit of folders.
        return report.skippedLines == 1 && report.truncated &&
               CountChildren(&tree.root) == kMaxResourceIndexNodes;
    }));
    std::string chain;
    for (std::size_t i = 0; i < kMaxResourceFolderDepth; ++i)
        chain += "c\\";
    std::istringstream nested(chain + ";x.ffl\n");
    Tree tree;
    PackwellBinding none;
    // A chain of exactly kMaxResourceFolderDepth folders is still accepted, so that depth is
    // within the limit.
    EXPECT_EQ(BuildResourceIndexFrom(nested, tree.root, "", none, {}).skippedLines, 0u);
}

TEST(ResourceIndex, AnIndexThatIsNotARegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const fs::path game = fs::temp_directory_path() / ("skinwright-index-" + std::to_string(::getpid()));
    fs::create_directories(game / "fastfile");
    const fs::path index = game / "fastfile" / "ffinfo.txt";
    PackwellBinding none;
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(index.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", index); }},
        {"a folder", [&] { fs::create_directory(index); }},
        {"larger than 16 MB",
         [&] { fs::resize_file((std::ofstream(index), index), kMaxResourceIndexBytes + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's FIFO, link, folder or file before the next one is made.
        fs::remove_all(index);
        c.make();
        // Each case runs in a capped child, so a read that blocks or never ends stops the child
        // and not the test run.
        EXPECT_TRUE(RunsInLimitedChild(std::size_t(256) << 20, 20, [&] {
            Tree tree;
            const ResourceIndexReport report = BuildResourceIndex(tree.root, game.string(), none, {});
            // Not a regular file counts as no index at all; too large says why.
            return report.lines == 0 && tree.root.pChild == nullptr &&
                   (std::string(c.what) != "larger than 16 MB" || !report.failure.empty());
        }));
    }
    fs::remove_all(game);
}

TEST(ResourceIndex, ADamagedTextureGivesWhatCouldBeReadAndSaysWhatIsWrong) {
    // Problem texts are compared as English strings.
    const localetest::MessagesInEnglish english; // the texts checked are the English ones
    std::ifstream loose(TestGameFolder() + "/graphics/walls/brick.rim", std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(loose)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 100u);
    std::vector<char> withTail = good;
    // The picture is complete, then a five-byte chunk header that stops short.
    withTail.insert(withTail.end(), {'C', 'M', 'A', 'P', 0x00}); // a chunk header cut short
    const std::string corrupt =
        "The given RIM data block is either corrupt or it is no ILBM data (error 1009)";
    const struct {
        const char* name;
        std::vector<char> data;
        bool picture;
        std::string problem;
    } cases[] = {
        {"whole", good, true, ""},
        {"stray bytes after the picture", withTail, true, corrupt},
        {"body cut", std::vector<char>(good.begin(), good.end() - 100), false,
         corrupt + "; Invalid RIM Item (error 1010)"},
        {"no chunk at all", std::vector<char>(40, 'x'), false, corrupt},
    };
    BoundPackwell packwell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveTextureInfo info;
        std::unique_ptr<CDibBitmap> bitmap(
            DecodeRimImage(c.data.data(), c.data.size(), packwell.binding, &info));
        EXPECT_EQ(bitmap != nullptr, c.picture);
        if (bitmap) {
            // Each decoded case is the 128-wide brick texture.
            EXPECT_EQ(bitmap->Width(), 128u);
        }
        EXPECT_EQ(info.problem, c.problem);
    }
}
