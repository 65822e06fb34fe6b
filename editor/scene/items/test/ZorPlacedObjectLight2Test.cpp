// Placed-object lights: PLOBJLIT, the defaults, and the flicker on the C library's generator.

#include "ItemsTestSupport.h"

#include <gtest/gtest.h>
#include <platform/Direct3D.h>
#include <scene/RifAccess.h>
#include <scene/items/CrtRandom.h>
#include <scene/items/ZorPlacedObjectLight2.h>

using namespace itemtest;

namespace {

// The record is sixteen words, 64 bytes: the range is at byte 8, the up and down colours at 12 and
// 16, the light type at 48, and the reserved value at bytes 4 and 60.
Bytes plobjlit(std::uint32_t range, std::uint32_t lightType, std::uint32_t reserved = 0) {
    Writer w;
    w.u32(0x18000).u32(reserved).u32(range).u32(0x00FF0000).u32(0x000000FF).u32(7).u32(0x10);
    w.u32(100).u32(200).u32(300).u32(400).u32(500).u32(lightType).u32(1).u32(42).u32(reserved);
    return w.bytes;
}

} // namespace

TEST(PlacedObjectLight, RecordRoundTripsExceptReservedWords) {
    // Ranges at and just past 2^24, and the largest unsigned value, must all come back unchanged.
    for (std::uint32_t range : {0u, 1000u, 16777216u, 16777217u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(range);
        const Bytes in = plobjlit(range, 2, 0xAAAAAAAA);
        CZorPlacedObjectLight2 light(nullptr);
        // The last three arguments become the light's position.
        ASSERT_TRUE(light.ReadPayload(in.data(), in.size(), 10, 20, 30));
        std::uint8_t out[kPlacedLightBytes];
        light.EncodeChunk(out);
        Bytes expected = plobjlit(range, 2, 0); // bytes 4-7 and 60-63 are written as zero
        EXPECT_EQ(Bytes(out, out + kPlacedLightBytes), expected);
        EXPECT_EQ(light.m_Light.dvPosition.y, 20.0f);
        EXPECT_EQ(light.m_dwLightType, 2u);
        EXPECT_EQ(light.m_dwOnOffType, 1u);
    }
}

TEST(PlacedObjectLight, NewLightWritesItsDefaultsAndShortRecordsAreRefused) {
    CZorPlacedObjectLight2 light(nullptr);
    std::uint8_t out[kPlacedLightBytes];
    light.EncodeChunk(out);
    const Bytes bytes(out, out + kPlacedLightBytes);
    EXPECT_EQ(U32At(bytes, 12), 0xFF000000u);
    EXPECT_EQ(U32At(bytes, 16), 0xFF000000u);
    EXPECT_EQ(U32At(bytes, 56), 1u);

    Bytes shortRecord = plobjlit(5, 0);
    // The 63 bytes are one short of the record, so the read is refused and m_dwKept keeps its
    // value of 1.
    shortRecord.resize(63);
    EXPECT_FALSE(light.ReadPayload(shortRecord.data(), shortRecord.size(), 0, 0, 0));
    EXPECT_EQ(light.m_dwKept, 1u);
    // The library is bound before the empty PLOBJLIT leaf is created; both an empty leaf and a
    // null node are refused.
    ASSERT_TRUE(BindTreeloom());
    Tree empty(scene::CreateLeaf("PLOBJLIT", nullptr, 0));
    EXPECT_FALSE(light.ReadChunk(empty.get(), 0, 0, 0));
    EXPECT_FALSE(light.ReadChunk(nullptr, 0, 0, 0));
}

TEST(PlacedObjectLight, FlickerPicksUpOrDownColourByThreshold) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    // The up colour 0x00FF0000 at brightness 0x18000 gives 0x18000 / 0x10000 = 1.5 in red, and the
    // down colour gives 1.5 in blue.
    struct Case {
        std::uint32_t lightType, random;
        float red, blue;
    } cases[] = {
        {2, 16382, 1.5f, 0.0f},                         // below 16383: up colour (red)
        {2, 16383, 0.0f, 1.5f},                         // down colour (blue)
        {3, 0, 1.5f, 0.0f},     {0, 32767, 1.5f, 0.0f}, // standard and strobe keep the up colour
        {1, 32767, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lightType << " " << c.random);
        CZorPlacedObjectLight2 light(nullptr);
        const Bytes in = plobjlit(1000, c.lightType);
        ASSERT_TRUE(light.ReadPayload(in.data(), in.size(), 0, 0, 0));
        // Number 7 is the slot that the frame's light is read back from below.
        light.m_dwLightNumber = 7;
        // Setting the device on the CBillboard base lets UpdateFrame reach it.
        light.CBillboard::SetDevice(rig.device);
        // Seeding the shared generator for each case makes each frame's flicker choice repeatable.
        CCrtRandom::Shared().Seed(CrtSeedFor(c.random));
        light.UpdateFrame(0);
        EXPECT_FLOAT_EQ(light.m_Light.dcvDiffuse.r, c.red);
        EXPECT_FLOAT_EQ(light.m_Light.dcvDiffuse.b, c.blue);
        D3DLIGHT7 sent{};
        rig.device->GetLight(7, &sent); // sent every frame, whatever the type
        EXPECT_FLOAT_EQ(sent.dcvDiffuse.r, c.red);
    }
}
