/*
 * Checks GetRebShapeData. For a parsed REBSHAPE folder it fills each known slot with a pointer to
 * the matching child's data, also looking inside the SHPEXTFL folder. For anything else it returns
 * false with every slot zeroed.
 */
#include "RifTreeText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace riftest;
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

namespace {
std::string dataOf(const REBSHAPEDATAITEM& item) {
    return item.pData ? std::string(static_cast<const char*>(item.pData), item.dwSize)
                      : std::string("<none>");
}
} // namespace

TEST(RebShapeDataTest, FillsThePairsOfTheShapeAndItsExtensionFolder) {
    const Bytes file =
        folder("REBSHAPE",
               {leaf("SHPHEAD1", bytesOf("head")), leaf("SHPRAWVT", bytesOf("verts")),
                leaf("UNKNOWN1", bytesOf("?")), leaf("SHPUVCRD", bytesOf("uv1")),
                leaf("SHPUVCRD", bytesOf("uv2")), // later one wins
                folder("SHPEXTFL", {leaf("BMNAMEXT", bytesOf("names")), leaf("EXTOBJNM", bytesOf("obj"))}),
                leaf("SHPMRGDT", bytesOf("merge"))});
    Tree shape(ParseRifBuffer(file.data(), file.size()));
    ASSERT_TRUE(shape);
    REBSHAPEDATA data;
    // Filling with 0xAB first shows up any slot that the call leaves unwritten.
    std::memset(&data, 0xAB, sizeof data);
    ASSERT_TRUE(GetRebShapeData(shape.get(), &data));
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_SHPHEAD1]), "head");
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_SHPRAWVT]), "verts");
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_SHPUVCRD]), "uv2");
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_SHPMRGDT]), "merge");
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_BMNAMEXT]), "names");
    EXPECT_EQ(dataOf(data.Items[REBSHAPE_EXTOBJNM]), "obj");
    // Slots without a matching child must come back with size 0 and NULL, not the 0xAB fill.
    for (int absent : {REBSHAPE_SHPCENTR, REBSHAPE_SHPVNORM, REBSHAPE_SHPPNORM, REBSHAPE_SHPPOLYS,
                       REBSHAPE_SHPEXTFN, REBSHAPE_BMPLSTST, REBSHAPE_BMNAMVER, REBSHAPE_RIFFNAME}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(data.Items[absent].dwSize, 0u);
        EXPECT_EQ(data.Items[absent].pData, nullptr);
    }
    // The pointers are the items' own data.
    uint32_t size = 0;
    // The pointer equals the first child's own data address, so the slot refers to that data
    // rather than a copy of it.
    EXPECT_EQ(data.Items[REBSHAPE_SHPHEAD1].pData, GetRifItemData(GetChildRifItem(shape.get()), &size));
}

TEST(RebShapeDataTest, OtherItemsGiveFalseWithEverythingZeroed) {
    const Bytes notShape = folder("RBOBJECT", {leaf("SHPHEAD1", bytesOf("x"))});
    // A REBSHAPE folder with no children also gives false.
    const Bytes emptyShape = folder("REBSHAPE", {});
    for (const Bytes* file : {&notShape, &emptyShape}) {
        Tree item(ParseRifBuffer(file->data(), file->size()));
        ASSERT_TRUE(item);
        REBSHAPEDATA data;
        std::memset(&data, 0xAB, sizeof data);
        EXPECT_FALSE(GetRebShapeData(item.get(), &data));
        for (const REBSHAPEDATAITEM& entry : data.Items) {
            EXPECT_EQ(entry.dwSize, 0u);
            EXPECT_EQ(entry.pData, nullptr);
        }
    }
    REBSHAPEDATA data;
    // A NULL item, or a NULL output with a valid shape, gives false.
    EXPECT_FALSE(GetRebShapeData(nullptr, &data));
    Tree shape(CreateRifItem("REBSHAPE", 1, nullptr, 0));
    EXPECT_FALSE(GetRebShapeData(shape.get(), nullptr));
}
