#include "SkinwrightTestSupport.h"

#include <DemoGame.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <skinwright/ResourceIndex.h>
#include <sstream>

namespace {

struct Tree {
    RESOURCENODE root;
    Tree() { std::strcpy(root.szName, "Zor Resources"); }
    ~Tree() { FreeResourceChildren(root); }
};

std::vector<std::string> ChildNames(const RESOURCENODE* folder) {
    std::vector<std::string> names;
    for (const RESOURCENODE* child = folder ? folder->pChild : nullptr; child; child = child->pNext)
        names.emplace_back(child->szName);
    return names;
}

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
    EXPECT_EQ(AddResourceFolder(&tree.root, "GRAPHICS"), graphics);
    RESOURCENODE* walls = AddResourceFolder(graphics, "walls");
    AddResourceFile(walls, "brick.rim");
    AddResourceFile(walls, "brick.rim");
    RESOURCENODE* last = AddResourceFile(walls, "stone.rim");
    EXPECT_EQ(ChildNames(walls), (std::vector<std::string>{"brick.rim", "brick.rim", "stone.rim"}));
    EXPECT_EQ(last->dwDepth, 3u);
    EXPECT_EQ(last->bFile, 1);
    EXPECT_EQ(BuildNodePath(last), "graphics\\walls\\stone.rim");
    EXPECT_EQ(BuildNodePath(&tree.root), "");
    // A name longer than a node holds is cut, never written past the node.
    RESOURCENODE* longName = AddResourceFile(walls, std::string(400, 'x'));
    EXPECT_EQ(std::strlen(longName->szName), kResourceNameSize - 1);
}

TEST(ResourceIndex, ListsEveryArchiveEntryOfTheIndex) {
    BoundPackwell packwell;
    ASSERT_TRUE(packwell.binding.HasArchives());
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
    PackwellBinding none;
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += "graphics\\a;a.ffl\n";
    std::istringstream ten(lines);
    Tree tree;
    EXPECT_EQ(BuildResourceIndexFrom(ten, tree.root, "", none, {}).lastProgress, "Loading Skinwright....");
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "graphics\\a;a.ffl\n";
    std::istringstream long_index(many);
    std::size_t longest = 0;
    BuildResourceIndexFrom(long_index, tree.root, "", none,
                           [&](const char* text) { longest = std::max(longest, std::strlen(text)); });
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
    RESOURCENODE* stray = AddResourceFile(const_cast<RESOURCENODE*>(Child(graphics, "walls")), "nothere.rim");
    EXPECT_EQ(LoadArchiveTexture(stray, TestGameFolder(), packwell.binding, nullptr), nullptr);
    EXPECT_EQ(LoadArchiveTexture(nullptr, TestGameFolder(), packwell.binding, nullptr), nullptr);
}

TEST(ResourceIndex, AMissingIndexOrLibraryLeavesTheTreeEmpty) {
    PackwellBinding none;
    Tree tree;
    EXPECT_EQ(BuildResourceIndex(tree.root, TestGameFolder(), none, {}).files, 0u);
    EXPECT_EQ(BuildResourceIndex(tree.root, "/nonexistent/folder", none, {}).lines, 0u);
    EXPECT_EQ(DecodeRimImage("not a rim", 9, none, nullptr), nullptr);
    BoundPackwell packwell;
    EXPECT_EQ(DecodeRimImage("FORMxxxxILBMjunk", 16, packwell.binding, nullptr), nullptr);
}
