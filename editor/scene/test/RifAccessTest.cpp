#include "SceneTestSupport.h"

#include <gtest/gtest.h>
#include <scene/RifAccess.h>
#include <string>
#include <vector>

using namespace scenetest;

namespace {

// A folder of the given children ("A B A"), each a leaf named by its word.
Tree FolderOf(const std::vector<std::string>& names) {
    Tree folder(scene::CreateFolder("SPECLOBJ"));
    for (const std::string& name : names)
        scene::InsertItem(scene::CreateLeaf(name.c_str(), nullptr, 0), folder.get(), RIFITEM_LAST);
    return folder;
}

} // namespace

// The children of one name with their places among all children: the same children, in the same
// order, as the search by name finds them.
TEST(RifAccessTest, ChildrenOfANameComeWithTheirPlaces) {
    ASSERT_TRUE(BindLibraries());
    struct Case {
        std::vector<std::string> children;
        const char* query;
        std::vector<std::size_t> places;
    };
    const Case cases[] = {
        {{"ZORGENER", "ZORGENEX", "ZORGENER", "SOUNDOB2", "ZORGENER"}, "ZORGENER", {0, 2, 4}},
        {{"ZORGENER", "ZORGENEX", "ZORGENER", "SOUNDOB2", "ZORGENER"}, "zorgenex", {1}},
        {{"ZORSTART", "ZORGENER", "ZORGENER"}, "ZORGENER", {1, 2}},
        {{"ZORGENER"}, "SOUNDOB2", {}},
        {{}, "ZORGENER", {}},
        {{"ZORGENERX", "ZORGENER"}, "ZORGENER", {0, 1}}, // names are eight bytes at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Tree folder = FolderOf(c.children);
        std::vector<std::size_t> places;
        std::vector<RIFITEM*> items;
        for (const scene::PlacedChild& child : scene::FindChildrenWithPlaces(folder.get(), c.query)) {
            places.push_back(child.place);
            items.push_back(child.item);
        }
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(items, scene::FindChildren(folder.get(), c.query));
    }
    EXPECT_TRUE(scene::FindChildrenWithPlaces(nullptr, "ZORGENER").empty());
}
