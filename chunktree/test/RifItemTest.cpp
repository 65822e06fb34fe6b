/*
 * Checks the item entry points. Names are zero-padded copies of up to eight bytes, leaf data is a
 * private copy, and folders refuse data. Inserts and removals must keep both link directions and
 * the folder's kept last child right, searches upper-case the query, and NULL arguments are
 * tolerated. The central test runs a small script of appends, inserts, removals and moves on new
 * and parsed folders. It then checks lastChild directly, appends two more items and round-trips
 * the folder through CompileRif.
 */
#include "RifItem.h"

#include "RifTreeText.h"

#include <gtest/gtest.h>
#include <memory>
#include <platform/DebugOutput.h>

using namespace riftest;
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

namespace {

std::string dataOf(RIFITEM* item) {
    uint32_t size = 0;
    const char* data = static_cast<const char*>(GetRifItemData(item, &size));
    return data ? std::string(data, size) : std::string("<none>");
}

std::string nameOf(RIFITEM* item) {
    // Takes all eight bytes, padding included, so a short name is compared against id(...).
    return std::string(GetRifItemName(item), 8);
}

// "A B C": the names of a folder's children in order, checked both ways along the links.
std::string childNames(RIFITEM* folder) {
    std::string forward, backward;
    RIFITEM* last = nullptr;
    // Each child must also name this folder as its parent.
    for (RIFITEM* c = GetChildRifItem(folder); c; c = GetNextRifItem(c)) {
        EXPECT_EQ(GetParentRifItem(c), folder);
        forward +=
            (forward.empty() ? "" : " ") + std::string(GetRifItemName(c), strnlen(GetRifItemName(c), 8));
        last = c;
    }
    // Walking back from the last child rebuilds the list over the prev links, so any disagreement
    // with the next links shows as a mismatch.
    for (RIFITEM* c = last; c; c = GetPrevRifItem(c))
        backward = std::string(GetRifItemName(c), strnlen(GetRifItemName(c), 8)) +
                   (backward.empty() ? "" : " ") + backward;
    EXPECT_EQ(forward, backward) << "next and previous links disagree";
    return forward;
}

// Builds the folder purely by appends, the path that depends on lastChild.
Tree folderWith(std::initializer_list<const char*> children) {
    Tree folder(CreateRifItem("RBOBJECT", 1, nullptr, 0));
    for (const char* name : children)
        InsertRifItem(CreateRifItem(name, 0, nullptr, 0), folder.get(), RIFITEM_LAST);
    return folder;
}

} // namespace

TEST(RifItemTest, NamesAreCopiedUpToEightCharactersWithoutCaseChange) {
    struct Case {
        const char* given;
        std::string stored;
    };
    // A ninth character is dropped, case is kept, and empty or NULL names give eight zero bytes.
    const Case cases[] = {
        {"OBJHEAD1", "OBJHEAD1"},
        {"objhead1", "objhead1"},
        {"LONGNAME9", "LONGNAME"},
        {"AB", id("AB")},
        {"", id("")},
        {nullptr, id("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "NULL");
        Tree item(CreateRifItem(c.given, 0, nullptr, 0));
        ASSERT_TRUE(item);
        EXPECT_EQ(nameOf(item.get()), c.stored);
        // ZZZZZZZZ fills every byte, so any byte left over by the next rename would show.
        SetRifItemName(item.get(), "ZZZZZZZZ");
        SetRifItemName(item.get(), c.given); // clears all eight bytes first
        EXPECT_EQ(nameOf(item.get()), c.stored);
    }
}

TEST(RifItemTest, DataIsAPrivateCopyForLeavesOnly) {
    char source[] = "payload";
    Tree leafItem(CreateRifItem("OBJDATA1", 0, source, 7));
    // Changing the caller's buffer afterwards must not reach the item's copy.
    source[0] = 'X';
    EXPECT_EQ(dataOf(leafItem.get()), "payload");
    uint32_t size = 0;

    Tree folderItem(CreateRifItem("RBOBJECT", 1, source, 7));
    // Preset, so the call must write the zero size itself.
    size = 99;
    EXPECT_EQ(GetRifItemData(folderItem.get(), &size), nullptr);
    EXPECT_EQ(size, 0u);

    Tree noData(CreateRifItem("OBJDATA1", 0, source, 0));
    // A zero size gives no data, and a NULL size pointer is accepted.
    EXPECT_EQ(GetRifItemData(noData.get(), nullptr), nullptr);
}

TEST(RifItemTest, SetRifItemDataReplacesFreesAndRefusesFolders) {
    Tree item(CreateRifItem("OBJDATA1", 0, "old", 3));
    uint32_t size = 0;
    EXPECT_TRUE(SetRifItemData(item.get(), "newer", 5));
    EXPECT_EQ(dataOf(item.get()), "newer");
    // NULL data with a nonzero size still clears the data and counts as success.
    EXPECT_TRUE(SetRifItemData(item.get(), nullptr, 5));
    EXPECT_EQ(GetRifItemData(item.get(), &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(SetRifItemData(item.get(), "x", 0));
    EXPECT_EQ(GetRifItemData(item.get(), &size), nullptr);

    Tree folder(CreateRifItem("RBOBJECT", 1, nullptr, 0));
    EXPECT_FALSE(SetRifItemData(folder.get(), "data", 4));
    EXPECT_EQ(GetRifItemData(folder.get(), &size), nullptr);
    // Clearing a folder's data is allowed; only giving it data is refused.
    EXPECT_TRUE(SetRifItemData(folder.get(), nullptr, 0));
    EXPECT_FALSE(SetRifItemData(nullptr, "data", 4));

    // Data that came in with the item (parsed or created) is replaced the same way.
    const Bytes file = leaf("OBJDATA1", bytesOf("parsed"));
    Tree parsed(ParseRifBuffer(file.data(), file.size()));
    // Parsed data points into the tree block and is not owned, so it is dropped without being
    // freed and replaced by an owned copy.
    EXPECT_TRUE(SetRifItemData(parsed.get(), "edited!", 7));
    EXPECT_EQ(dataOf(parsed.get()), "edited!");
}

TEST(RifItemTest, InsertLinksFirstLastOrBehindASibling) {
    Tree folder = folderWith({"B"});
    RIFITEM* b = GetChildRifItem(folder.get());
    // A NULL after inserts first, RIFITEM_LAST appends, and an item pointer inserts right behind
    // that item: A first, D last, C behind B.
    ASSERT_TRUE(InsertRifItem(CreateRifItem("A", 0, nullptr, 0), folder.get(), nullptr));
    ASSERT_TRUE(InsertRifItem(CreateRifItem("D", 0, nullptr, 0), folder.get(), RIFITEM_LAST));
    ASSERT_TRUE(InsertRifItem(CreateRifItem("C", 0, nullptr, 0), folder.get(), b));
    EXPECT_EQ(childNames(folder.get()), "A B C D");

    Tree empty(CreateRifItem("RBOBJECT", 1, nullptr, 0));
    // An empty folder has no last child, so RIFITEM_LAST falls back to inserting first, which also
    // sets lastChild.
    ASSERT_TRUE(InsertRifItem(CreateRifItem("ONLY", 0, nullptr, 0), empty.get(), RIFITEM_LAST));
    EXPECT_EQ(childNames(empty.get()), "ONLY");
}

// Every way of linking and unlinking children, each followed by appends as last child: an
// append must land behind the folder's real last child whatever came before it (a folder keeps
// its last child to append without walking its children, so a stale one would show here as an
// append in the wrong place, or as a use of a freed item in the sanitizer build).
TEST(RifItemTest, AppendsLandBehindTheRealLastChildAfterEveryEdit) {
    struct Case {
        const char* start;  // children of a parsed folder, or "" for a new empty folder
        const char* script; // "X>" append X, "X<" insert X first, "X@Y" insert X behind Y,
                            // "-X" remove X and delete it, "~X" remove X keeping it (then delete),
                            // "X^" / "X$" / "X@@Y" move X (remove, keep) to first / last / behind Y
        const char* expected;
    };
    const Case cases[] = {
        {"", "A> B> C>", "A B C"},
        {"", "A<", "A"},
        {"", "C< B< A<", "A B C"},
        {"", "A> B> C@B", "A B C"},
        {"", "A> C> B@A", "A B C"},
        {"", "A> B> C> -C", "A B"},
        {"", "A> B> C> ~C", "A B"},
        {"", "A> B> -A", "B"},
        {"", "A> -A", ""},
        {"", "A< ~A", ""},
        {"", "A> B> -A -B", ""},
        {"", "A> B> C> -B", "A C"},
        {"", "A> B> C> C^", "C A B"},
        {"", "A> B> C> A$", "B C A"},
        {"", "A> B> C> B@@C", "A C B"},
        {"", "A> B> C> C@@A", "A C B"},
        {"", "A> B> -B C< D@C", "C D A"},
        {"A B C", "", "A B C"},
        {"A B C", "D>", "A B C D"},
        {"A B C", "-C", "A B"},
        {"A B C", "~C D>", "A B D"},
        {"A B C", "-A -B -C", ""},
        {"A B C", "D@C", "A B C D"},
        {"A B C", "A$ -A", "B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.start + "] " + c.script);
        Tree folder;
        // A parsed folder gets its lastChild from the parser, a created one from inserts, so both
        // starting paths are covered.
        if (*c.start) {
            std::vector<Bytes> children;
            for (const char* n = c.start; *n; ++n)
                if (*n != ' ')
                    children.push_back(leaf(std::string(1, *n)));
            const Bytes file = riftest::folder("RBOBJECT", children);
            folder.reset(ParseRifBuffer(file.data(), file.size()));
        } else {
            folder.reset(CreateRifItem("RBOBJECT", 1, nullptr, 0));
        }
        ASSERT_TRUE(folder);
        // Lookups go by name, and the single upper-case letters survive FindFirstRifItem's
        // upper-casing of the query.
        auto child = [&](char name) { return FindFirstRifItem(folder.get(), std::string(1, name).c_str()); };
        auto made = [](char name) { return CreateRifItem(std::string(1, name).c_str(), 0, nullptr, 0); };
        // Unlinks the named child but keeps it alive, for moves and for the ~ step.
        auto detach = [&](char name) {
            RIFITEM* item = child(name);
            EXPECT_NE(item, nullptr);
            RemoveRifItem(item, 0);
            return item;
        };
        std::string script = c.script;
        for (std::size_t at = 0; at < script.size();) {
            std::size_t end = script.find(' ', at);
            if (end == std::string::npos)
                end = script.size();
            const std::string step = script.substr(at, end - at);
            at = end + 1;
            SCOPED_TRACE(step);
            // '-' and '~' are checked first, because in those steps step[1] is a name, not an
            // operator.
            if (step[0] == '-') {
                ASSERT_NE(child(step[1]), nullptr);
                RemoveRifItem(child(step[1]), 1);
            } else if (step[0] == '~') {
                DeleteRifItem(detach(step[1]));
            } else if (step.size() == 4 && step.substr(1, 2) == "@@") {
                RIFITEM* item = detach(step[0]);
                ASSERT_TRUE(InsertRifItem(item, folder.get(), child(step[3])));
            } else if (step.size() == 3 && step[1] == '@') {
                ASSERT_NE(child(step[2]), nullptr);
                ASSERT_TRUE(InsertRifItem(made(step[0]), folder.get(), child(step[2])));
            } else if (step[1] == '>') {
                ASSERT_TRUE(InsertRifItem(made(step[0]), folder.get(), RIFITEM_LAST));
            } else if (step[1] == '<') {
                ASSERT_TRUE(InsertRifItem(made(step[0]), folder.get(), nullptr));
            } else if (step[1] == '^' || step[1] == '$') {
                RIFITEM* item = detach(step[0]);
                ASSERT_TRUE(InsertRifItem(item, folder.get(), step[1] == '^' ? nullptr : RIFITEM_LAST));
            } else {
                FAIL() << "unknown step " << step;
            }
        }
        EXPECT_EQ(childNames(folder.get()), c.expected);
        // The kept last child, and through it the place of the next appends.
        RIFITEM* last = nullptr;
        // Finds the real last child by walking the next links.
        for (RIFITEM* item = GetChildRifItem(folder.get()); item; item = GetNextRifItem(item))
            last = item;
        // Reads the field directly, because a stale lastChild would otherwise only show at the
        // next append.
        EXPECT_EQ(folder->lastChild, last);
        ASSERT_TRUE(InsertRifItem(made('Y'), folder.get(), RIFITEM_LAST));
        ASSERT_TRUE(InsertRifItem(made('Z'), folder.get(), RIFITEM_LAST));
        // Example: for expected "A B" the folder must now read "A B Y Z", and an empty one just "Y
        // Z".
        const std::string expected = std::string(c.expected) + (*c.expected ? " " : "") + "Y Z";
        EXPECT_EQ(childNames(folder.get()), expected);
        // What the compiler writes follows the links, so it shows the same order.
        uint32_t size = 0;
        // The compiler follows the links, so the reparsed order must match as well.
        void* compiled = CompileRif(folder.get(), &size);
        ASSERT_NE(compiled, nullptr);
        Tree reparsed(ParseRifBuffer(compiled, size));
        ReleaseBuffer(compiled);
        EXPECT_EQ(childNames(reparsed.get()), expected);
    }
}

TEST(RifItemTest, InsertRefusesLeavesAndNulls) {
    Tree leafItem(CreateRifItem("OBJDATA1", 0, nullptr, 0));
    Tree item(CreateRifItem("A", 0, nullptr, 0));
    // A leaf cannot take children: the refused item gets no parent and the leaf gains no child.
    EXPECT_FALSE(InsertRifItem(item.get(), leafItem.get(), RIFITEM_LAST));
    EXPECT_EQ(GetParentRifItem(item.get()), nullptr);
    EXPECT_EQ(GetChildRifItem(leafItem.get()), nullptr);
    EXPECT_FALSE(InsertRifItem(nullptr, leafItem.get(), nullptr));
    EXPECT_FALSE(InsertRifItem(item.get(), nullptr, nullptr));
}

TEST(RifItemTest, RemoveUnlinksAndOptionallyDeletes) {
    struct Case {
        const char* removed;
        bool deleteIt;
        const char* left;
    };
    const Case cases[] = {
        {"A", false, "B C"}, {"B", false, "A C"}, {"C", false, "A B"}, {"A", true, "B C"}, {"B", true, "A C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + (c.deleteIt ? " deleted" : " kept"));
        Tree folder = folderWith({"A", "B", "C"});
        RIFITEM* item = FindFirstRifItem(folder.get(), c.removed);
        ASSERT_NE(item, nullptr);
        // For B, A and C must now link to each other in both directions.
        RemoveRifItem(item, c.deleteIt ? 1 : 0);
        EXPECT_EQ(childNames(folder.get()), c.left);
        if (!c.deleteIt) {
            // A kept item comes back fully detached and has to be freed separately.
            EXPECT_EQ(GetParentRifItem(item), nullptr);
            EXPECT_EQ(GetNextRifItem(item), nullptr);
            EXPECT_EQ(GetPrevRifItem(item), nullptr);
            DeleteRifItem(item);
        }
    }
    // A NULL item is ignored.
    RemoveRifItem(nullptr, 1);
}

TEST(RifItemTest, FindFirstUpperCasesTheQueryAndComparesEightBytes) {
    // Two SHPHEAD1 children, so FindNextRifItem has a second match two places further on.
    Tree folder = folderWith({"SHPHEAD1", "lower", "SHPHEAD1", "OBJ"});
    RIFITEM* first = GetChildRifItem(folder.get());
    EXPECT_EQ(FindFirstRifItem(folder.get(), "shphead1"), first);
    // Only the first eight characters of the query count.
    EXPECT_EQ(FindFirstRifItem(folder.get(), "SHPHEAD1X"), first); // nine characters: first eight count
    // The query is upper-cased to LOWER, which never equals the stored lower-case name.
    EXPECT_EQ(FindFirstRifItem(folder.get(), "lower"), nullptr);   // stored lower case is never found
    // All eight bytes are compared, so OB padded with zeros does not match OBJ.
    EXPECT_EQ(FindFirstRifItem(folder.get(), "OB"), nullptr);      // no prefix matches
    EXPECT_NE(FindFirstRifItem(folder.get(), "obj"), nullptr);
    EXPECT_EQ(FindFirstRifItem(folder.get(), ""), nullptr);
    EXPECT_EQ(FindFirstRifItem(folder.get(), nullptr), nullptr);
    EXPECT_EQ(FindFirstRifItem(nullptr, "OBJ"), nullptr);

    // Searches the following siblings for the same name, skipping "lower" in between.
    RIFITEM* second = FindNextRifItem(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetNextRifItem(GetNextRifItem(first)), second);
    // There is no third SHPHEAD1.
    EXPECT_EQ(FindNextRifItem(second), nullptr);
    EXPECT_EQ(FindNextRifItem(nullptr), nullptr);
}

TEST(RifItemTest, EntryPointsTolerateNull) {
    uint32_t size = 42;
    EXPECT_EQ(GetRifItemData(nullptr, &size), nullptr);
    // Asking a NULL item for data leaves the size untouched rather than zeroing it.
    EXPECT_EQ(size, 42u); // left untouched
    EXPECT_EQ(GetRifItemName(nullptr), nullptr);
    EXPECT_EQ(IsRifItemFolder(nullptr), 0);
    EXPECT_EQ(GetParentRifItem(nullptr), nullptr);
    EXPECT_EQ(GetChildRifItem(nullptr), nullptr);
    EXPECT_EQ(GetNextRifItem(nullptr), nullptr);
    EXPECT_EQ(GetPrevRifItem(nullptr), nullptr);
    SetRifItemName(nullptr, "X");
    DeleteRifItem(nullptr);
}

TEST(RifItemTest, DeletingAWideAndDeepTreeFreesEverything) {
    // Leak checking (the sanitizer build) shows anything left behind.
    const Bytes file = levelLikeTree(1 << 19, 11);
    // Parsed items share one block, which is released only when the last of them is freed.
    RIFITEM* root = ParseRifBuffer(file.data(), file.size());
    ASSERT_NE(root, nullptr);
    RIFITEM* object = FindFirstRifItem(root, "RBOBJECT");
    ASSERT_NE(object, nullptr);
    // Frees a subtree from the middle of the parsed tree first, then the rest with the root.
    RemoveRifItem(object, 1);
    DeleteRifItem(root);
}

TEST(RifItemTest, TheStaticCopyCannotFillAFunctionTable) {
    TREELOOMEXPORT table{};
    table.dwSize = sizeof table;
    platform::DebugCapture capture;
    // Here the library code is linked in statically, so the module was never attached and
    // TreeloomInit refuses with its message.
    EXPECT_FALSE(TreeloomInit(&table));
    EXPECT_EQ(capture.text(),
              "ERROR: The library has not been loaded properly.\n(there's no valid HINSTANCE in here)\n");
    // The table is left as given, with dwVersion still 0.
    EXPECT_EQ(table.dwVersion, 0u);
}
